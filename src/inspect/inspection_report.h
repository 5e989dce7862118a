#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "inspect/flic_inspection.h"

namespace palomire {

// palomire-info's two forms of an inspection of the file `name`: lines for
// people (the header, one line per frame and chunk, the findings), or one
// JSON object with the same content.

// Writes the report as the walk goes (handed to InspectFlic as its listener),
// and the findings at the end.
class InspectionWriter : public InspectionListener {
 public:
  virtual void Finish(const Inspection& inspection) = 0;
};
std::unique_ptr<InspectionWriter> MakeInspectionWriter(std::ostream& out, const std::string& name,
                                                       bool json);

// `name` as it can be printed on a terminal: control characters, bytes that
// are not UTF-8 and backslashes written as \xHH and \\.
std::string PrintableName(const std::string& name);

// The same for an inspection whose frames were kept.
void WriteInspectionText(std::ostream& out, const std::string& name, const Inspection& inspection);
void WriteInspectionJson(std::ostream& out, const std::string& name, const Inspection& inspection);

}  // namespace palomire
