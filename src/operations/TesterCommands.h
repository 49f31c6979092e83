// The fifteen commands of the main form, each composing, sending and showing
// in one pass on a TesterForm. The window forwards its button clicks here and
// the runner calls the same operations on the in-memory form.
#pragma once

#include "CommandInfo.h"

namespace Json {
class Value;
}

namespace tavo::form {
class TesterForm;
}

namespace tavo::paylib {
class PaymentLibrary;
}

namespace tavo::request {
class Clock;
class LongTexts;
}  // namespace tavo::request

namespace tavo::operations {

inline constexpr const char* kParseFailedText = "parse ret json failed.\n";

class TesterCommands {
  public:
    TesterCommands(form::TesterForm& form, paylib::PaymentLibrary& library, request::Clock& clock)
        : m_form(form), m_library(library), m_clock(clock) {}

    void getVersion();
    void getVersionA();
    void merchantScanPay();
    void customerScanPay();
    void customerScanPayA();
    void merchantScanPaySyncA();
    void customerScanPaySyncA();
    void orderQuery();
    void orderQueryA();
    void orderQuerySyncA();
    void Refund();
    void RefundSyncA();
    void revoke();
    void revokeA();
    void revokeSyncA();

  private:
    enum class PaymentKind { MerchantScan, CustomerScan };

    void versionQuery(paylib::Entry entry);
    void scanPayment(PaymentKind kind, paylib::Entry entry);
    void orderQueryRequest(paylib::Entry entry);
    void refundRequest(paylib::Entry entry);
    void revokeRequest(paylib::Entry entry);
    void send(paylib::Entry entry, Json::Value document, request::LongTexts& longTexts);

    form::TesterForm& m_form;
    paylib::PaymentLibrary& m_library;
    request::Clock& m_clock;
};

}  // namespace tavo::operations
