#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace palomire::testing {

// Every palette, byte-run and delta chunk of the file, decoded as the player
// decodes it, stops at its data's end or one pad byte before it: the check that
// catches any reading of the packets out of step with the file's writer.
// Failure lists the chunks that do not, with where their decoder stopped.
// `any_size`: as the player with --any-size reads them.
::testing::AssertionResult ChunksEndAtTheirData(std::span<const uint8_t> file,
                                                bool any_size = false);

}  // namespace palomire::testing
