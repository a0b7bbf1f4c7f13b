/*
 * Gives the window's controls accessible names through the accessibility property service, created
 * on the first call to Name, and records each control named so that Clear can take every name back
 * and release the service.
 */
#include "win32/accessible_names.h"

// The property and class identifiers are defined in this file.
#include <initguid.h>

#include <oleacc.h>

namespace uescape {

void AccessibleNames::Name(HWND control, const std::wstring& name) {
  if (services_ == nullptr &&
      FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&services_)))) {
    // Reset so that Clear sees no service, and the next call to Name tries the creation again.
    services_ = nullptr;
    return;
  }
  if (SUCCEEDED(services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                          PROPID_ACC_NAME, name.c_str()))) {
    // Only names that took are recorded, so Clear takes back none that were never set.
    named_.push_back(control);
  }
}

void AccessibleNames::Clear() {
  if (services_ == nullptr) return;
  MSAAPROPID properties[] = {PROPID_ACC_NAME};
  for (HWND control : named_) {
    services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 1);
  }
  named_.clear();
  services_->Release();
  services_ = nullptr;
}

}  // namespace uescape
