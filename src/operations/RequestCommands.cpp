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

void TesterCommands::send(Entry entry, Json::Value document, request::LongTexts& longTexts) {
    // The document and the texts it refers to are let go once written: with a
    // long field they are as large as the text, and the exchange makes more
    // copies of its own.
    std::string styledText = request::ToStyledString(document);
    document = Json::Value();
    longTexts = request::LongTexts();
    if (paylib::InfoOf(entry).width == paylib::TextWidth::Utf16) {
        request::RunUtf16Exchange(m_form, m_library, entry, std::move(styledText));
    } else {
        request::RunNarrowExchange(m_form, m_library, entry, styledText);
    }
}

void TesterCommands::scanPayment(PaymentKind kind, Entry entry) {
    // Declared first, so that it outlives the document that refers to it.
    request::LongTexts longTexts;
    Json::Value document;
    request::StoreCommonMembers(document, m_form, longTexts);
    request::StoreField(document, key::kPaymentAmount, m_form, id::kPaymentAmount, longTexts);
    request::StoreField(document, key::kOrderAmount, m_form, id::kOrderAmount, longTexts);
    if (kind == PaymentKind::MerchantScan) {
        request::StoreField(document, key::kPaymentCode, m_form, id::kPaymentCode, longTexts);
    }
    request::StorePayType(document, m_form);
    request::StoreField(document, key::kOrderTitle, m_form, id::kOrderTitle, longTexts);
    request::StoreField(document, key::kUserOrderNo, m_form, id::kUserOrderNo, longTexts);
    request::StoreField(document, key::kDiscountComment, m_form, id::kDiscountComment, longTexts);
    request::StoreField(document, key::kAttachment, m_form, id::kAttachment, longTexts);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document), longTexts);
}

void TesterCommands::orderQueryRequest(Entry entry) {
    std::string queryCondition = request::ReadFieldNarrow(m_form, id::kPlatformOrderNo);
    // Declared first, so that it outlives the document that refers to it.
    request::LongTexts longTexts;
    Json::Value document;
    request::StoreCommonMembers(document, m_form, longTexts);
    document[key::kQueryCond] = longTexts.value(std::move(queryCondition));
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document), longTexts);
}

void TesterCommands::refundRequest(Entry entry) {
    std::string platformOrderNo = request::ReadFieldNarrow(m_form, id::kPlatformOrderNo);
    // Declared first, so that it outlives the document that refers to it.
    request::LongTexts longTexts;
    Json::Value document;
    request::StoreCommonMembers(document, m_form, longTexts);
    document[key::kPlatformOrderNo] = longTexts.value(std::move(platformOrderNo));
    request::StoreField(document, key::kAmount, m_form, id::kPaymentAmount, longTexts);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document), longTexts);
}

void TesterCommands::revokeRequest(Entry entry) {
    // Declared first, so that it outlives the document that refers to it.
    request::LongTexts longTexts;
    Json::Value document;
    request::StoreCommonMembers(document, m_form, longTexts);
    request::StoreField(document, key::kMerchantTSN, m_form, id::kRevokeMerchantOrderNo, longTexts);
    request::StoreMerchantTradeSN(document, m_form, m_clock);
    send(entry, std::move(document), longTexts);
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
