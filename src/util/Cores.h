#pragma once

namespace lumi {

// The cores this process may run on (its CPU mask, as taskset or a
// container sets it), not the machine's count; at least 1.
int UsableCores();

}  // namespace lumi
