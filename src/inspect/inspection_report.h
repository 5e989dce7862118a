#pragma once

#include <ostream>
#include <string>

#include "inspect/flic_inspection.h"

namespace palomire {

// palomire-info's two forms of an inspection of the file `name`: lines for
// people (the header, one line per frame and chunk, the findings), or one
// JSON object with the same content.
void WriteInspectionText(std::ostream& out, const std::string& name, const Inspection& inspection);
void WriteInspectionJson(std::ostream& out, const std::string& name, const Inspection& inspection);

}  // namespace palomire
