// The text entry's next-character tree ("char_nodes_exp"), after its header.
#include <stdexcept>

#include "FuzzSupport.h"
#include "ui/CharNode.h"
#include "util/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::QuietLogs();
  Message m(fuzzing::Bytes(data, size), Message::PastEnd::Throw);
  CharNode root;
  try {
    root.readExpectationsFromMessage(m);
  } catch (const std::out_of_range&) {
  }
  (void)root.nextCharExpectations(std::string_view("the qu"), 6);
  return 0;
}
