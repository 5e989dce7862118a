// The installed app: a served page keeps every file of its version in the
// service worker's cache, so it opens again without the network. A new
// version (a new build) is cached whole beside the old one and takes over
// at once; a page of the old version that has played nothing yet loads the
// new one, a page that has keeps playing and says a new version is ready.
'use strict';

// `busy()`: whether the page has played something a reload would lose.
function keepOffline(notice, busy) {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const workers = navigator.serviceWorker;
  const hadController = workers.controller !== null;
  workers.register('service-worker.js').then((registration) => {
    // A new version, once cached whole, takes over from the one in charge.
    const watch = (worker) => {
      if (!worker || !workers.controller) return;
      if (worker.state === 'installed') {
        worker.postMessage('take-over');
      } else if (worker.state === 'installing') {
        worker.addEventListener('statechange', () => watch(worker));
      }
    };
    watch(registration.waiting);
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }).catch((error) => {
    notice('The page will not work offline: ' + error.message);
  });
  workers.addEventListener('controllerchange', () => {
    if (!hadController) return;  // the first version, now in charge of this page
    if (busy()) {
      notice('A new version of this page is ready: it opens when the page is next opened.');
    } else {
      location.reload();
    }
  });
}
