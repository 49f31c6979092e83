// The thirteen request commands: payments, order queries, refunds, revokes.
// Each follows the same frame: fields read before the document, the common
// members, the command's own members in order, the serial number and its
// echo, the styled text, the exchange of the entry's text width.
#include "ControlIds.h"
#include "Exchanges.h"
#include "RequestDocument.h"
#include "StyledWriter.h"
#include "TesterCommands.h"

namespace tavo::operations {

using paylib::Entry;
namespace id = form::id;
namespace key = request::key;

void TesterCommands::send(Entry entry, Json::Value document) {
    // The document is let go once written: with a long field it is as large
    // as the text, and the exchange makes more copies of its own.
    std::string styledText = request::ToStyledString(document);
    document = Json::Value();
    if (paylib::InfoOf(entry).width == paylib::TextWidth::Utf16) {
        request::RunUtf16Exchange(m_form, m_library, entry, std::move(styledText));
    } else {
        request::RunNarrowExchange(m_form, m_library, entry, styledText);
    }
}

void TesterCommands::scanPayment(PaymentKind kind, Entry entry) {
    Json::Value document;
    request::StoreCommonMembers(document, m_form);
    request::StoreField(document, key::kPaymentAmount, m_form, id::kPaymentAmount);
    request::StoreField(document, key::kOrderAmount, m_form, id::kOrderAmount);
    if (kind == PaymentKind::MerchantScan) {
        request::StoreField(document, key::kPaymentCode, m_form, id::kPaymentCode);
    }
    request::StorePayType(document, m_form);
    request::StoreField(document, key::kOrderTitle, m_form, id::kOrderTitle);
    request::StoreField(document, key::kUserOrderNo, m_form, id::kUserOrderNo);
    request::StoreField(document, key::kDiscountComment, m_form, id::kDiscountComment);
    request::StoreField(document, key::kAttachment, m_form, id::kAttachment);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document));
}

void TesterCommands::orderQueryRequest(Entry entry) {
    const std::string queryCondition = request::ReadFieldNarrow(m_form, id::kPlatformOrderNo);
    Json::Value document;
    request::StoreCommonMembers(document, m_form);
    document[key::kQueryCond] = Json::Value(queryCondition);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document));
}

void TesterCommands::refundRequest(Entry entry) {
    const std::string platformOrderNo = request::ReadFieldNarrow(m_form, id::kPlatformOrderNo);
    Json::Value document;
    request::StoreCommonMembers(document, m_form);
    document[key::kPlatformOrderNo] = Json::Value(platformOrderNo);
    request::StoreField(document, key::kAmount, m_form, id::kPaymentAmount);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document));
}

void TesterCommands::revokeRequest(Entry entry) {
    Json::Value document;
    request::StoreCommonMembers(document, m_form);
    request::StoreField(document, key::kMerchantTSN, m_form, id::kRevokeMerchantOrderNo);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document));
}

void TesterCommands::merchantScanPay() {
    scanPayment(PaymentKind::MerchantScan, Entry::merchantScanPay);
}
void TesterCommands::customerScanPay() {
    scanPayment(PaymentKind::CustomerScan, Entry::customerScanPay);
}
void TesterCommands::customerScanPayA() {
    scanPayment(PaymentKind::CustomerScan, Entry::customerScanPayA);
}
void TesterCommands::merchantScanPaySyncA() {
    scanPayment(PaymentKind::MerchantScan, Entry::merchantScanPaySyncA);
}
void TesterCommands::customerScanPaySyncA() {
    scanPayment(PaymentKind::CustomerScan, Entry::customerScanPaySyncA);
}
void TesterCommands::orderQuery() { orderQueryRequest(Entry::orderQuery); }
void TesterCommands::orderQueryA() { orderQueryRequest(Entry::orderQueryA); }
void TesterCommands::orderQuerySyncA() { orderQueryRequest(Entry::orderQuerySyncA); }
void TesterCommands::Refund() { refundRequest(Entry::Refund); }
void TesterCommands::RefundSyncA() { refundRequest(Entry::RefundSyncA); }
void TesterCommands::revoke() { revokeRequest(Entry::revoke); }
void TesterCommands::revokeA() { revokeRequest(Entry::revokeA); }
void TesterCommands::revokeSyncA() { revokeRequest(Entry::revokeSyncA); }

}  // namespace tavo::operations
