// The text entry's next-character tree ("char_nodes_exp"), after its header.
#include "FuzzSupport.h"
#include "ui/CharNode.h"
#include "util/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::QuietLogs();
  // As the game reads it: past the end gives zeros, where no record is.
  Message m(fuzzing::Bytes(data, size));
  CharNode root;
  root.readExpectationsFromMessage(m);
  // Every node but the root costs at least its parent's byte for it.
  if (root.NodeCount() > size + 1) __builtin_trap();
  (void)root.nextCharExpectations(std::string_view("the qu"), 6);
  return 0;
}
