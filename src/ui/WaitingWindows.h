// The windows while the payment library works: the wait cursor, painting
// served, input dropped, through the framework's window system.
#pragma once

#include "HostedPaymentLibrary.h"

namespace tavo::ui {

class WaitingWindows final : public paylib::CallWaiter {
  public:
    void callStarted() override;
    void stillWaiting() override;
    void callEnded() override;
};

}  // namespace tavo::ui
