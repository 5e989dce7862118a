#pragma once

namespace palomire {

// Bounds for a process that reads files it cannot trust on behalf of another
// program (a thumbnailer, run by a file manager): at most `seconds` on the
// wall clock, after which SIGALRM ends it (files written whole leave
// nothing), and at most `address_space_mib` of address space, beyond which
// allocations fail. A build with a sanitizer, which reserves far more address
// space than it uses, keeps the time bound only.
void BoundThisProcess(unsigned seconds, unsigned long address_space_mib);

}  // namespace palomire
