#pragma once

namespace palomire {

// How the program was asked to run beyond its FILE [SPEED]: the host's
// options that reach it.
struct ProgramOptions {
  // A picture of a size the DOS program refuses plays in the card's linear
  // mode of its own size (up to the largest the card has). The two DOS
  // sizes play as they always do.
  bool any_size = false;
};

}  // namespace palomire
