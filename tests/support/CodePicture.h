#pragma once
// A code picture's PNG bytes, drawn by tools/qvb-qr as the demo's are.

#include <cstdlib>
#include <string>

#include "foundation/Files.h"
#include "support/TestContext.h"

namespace qvb::test {

// A QR code of `text` on a `size` ("W H") canvas; "" when the tool failed.
inline std::string codePictureBytes(const std::string& text, const std::string& size = "200 200") {
  TempDir dir;
  auto file = dir / "code.png";
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::string command =
      (binaryDir() / "tools/qvb-qr/qvb-qr").string() + " " + quoted + " " + file.string() + " " + size;
  if (std::system(command.c_str()) != 0) return "";
  return fnd::readFile(file).value_or("");
}

}  // namespace qvb::test
