#include "web/ViewController.h"
namespace qvb {
void ViewController::saveCookies() {}
void ViewController::loadSavedCookies() {}
}  // namespace qvb
