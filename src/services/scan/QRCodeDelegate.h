#pragma once
// What the scanner's opener hears: the decoded text and the callback name it
// gave the scanner (nullopt when it gave none). Main thread.

#include <optional>
#include <string>

namespace qvb {

class QRCodeDelegate {
 public:
  virtual ~QRCodeDelegate() = default;
  virtual void QRCodeScanFinishiResult(const std::string& result,
                                       const std::optional<std::string>& callbackName) = 0;
};

}  // namespace qvb
