// The platform's operations. Every check that can refuse a request runs
// before anything is written, and every write of one operation shares one
// transaction, so a refused or interrupted request leaves the store as it was.
#include "PaymentPlatform.h"

#include <algorithm>
#include <array>

#include "Amounts.h"
#include "Refusal.h"
#include "TestPaymentCodes.h"

namespace tavo::simulator {

namespace {

// A customer-scan answer appends the platform order number to this prefix to form its qrCode.
constexpr std::string_view kQrCodePrefix = "https://pay.tavorelix.invalid/qr/";
// payType must equal one of these exactly; the comparison is case sensitive.
constexpr std::array<std::string_view, 3> kPayTypes{"WXPAY", "ALIPAY", "YLPAY"};

// Every operation requires all six; payments also require kPaymentMembers.
constexpr std::array<const char*, 6> kCommonMembers{
    "organizationNo", "merchantId", "terminalId", "operId", "devKey", "merchantTradeSN"};
constexpr std::array<const char*, 7> kPaymentMembers{
    "paymentAmount", "orderAmount",     "payType",   "orderTitle",
    "userOrderNo",   "discountComment", "attachment"};

// A member's value quoted for a message, cut short when long. Never used on
// the device key or the payment code.
std::string Quoted(const std::string& value) {
    // The limit counts bytes, not characters.
    constexpr std::size_t kShown = 32;
    if (value.size() <= kShown) return "\"" + value + "\"";
    std::size_t cut = kShown;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut never splits a character. For
    // example, if a three-byte character sits at bytes 31 to 33, value[32] is a continuation byte,
    // cut becomes 31, and 31 bytes are shown.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut;  // UTF-8 boundary
    return "\"" + value.substr(0, cut) + "...\"";
}

// Whether a request carries the members of a payment besides the common ones.
enum class Members { CommonOnly, WithPayment };

// Checks only that each member is present and is a string, before any value is used or the caller
// is authenticated. Each text() throws by itself, so the refusal names the first missing member in
// list order.
void RequireMembers(const IncomingRequest& request, std::initializer_list<const char*> extra,
                    Members members) {
    for (const char* member : kCommonMembers) (void)request.text(member);
    if (members == Members::WithPayment) {
        for (const char* member : kPaymentMembers) (void)request.text(member);
    }
    for (const char* member : extra) (void)request.text(member);
}

std::int64_t Amount(const IncomingRequest& request, const char* member) {
    const std::string& text = request.text(member);
    const auto fen = ParseFen(text);
    // The refusal quotes the text as sent; the amount is carried in fen from here on.
    if (!fen) throw Refusal(ResultCode::BadAmount, std::string(member) + " is " + Quoted(text));
    return *fen;
}

// The payment code is a token that can pay: only its length is ever told.
std::string CheckedPaymentCode(const IncomingRequest& request) {
    const std::string& code = request.text("paymentCode");
    const bool digits =
        std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Accepts 6 to 24 ASCII digits; the message gives only the length and whether there were
    // non-digits.
    if (code.size() < 6 || code.size() > 24 || !digits) {
        throw Refusal(ResultCode::BadPaymentCode, "got " + std::to_string(code.size()) +
                                                      " characters" +
                                                      (digits ? "" : ", not all digits"));
    }
    return code;
}

std::string TimeOrEmpty(const std::optional<std::int64_t>& milliseconds) {
    // Returns an empty string when no time is set, so the answer always carries the member.
    return milliseconds ? LocalTimeText(*milliseconds) : std::string();
}

void SetStatus(Json::Value& root, OrderStatus status) {
    root["status"] = std::string(StatusName(status));
    root["statusMsg"] = std::string(StatusMessage(status));
}

AnswerDocument RefundAnswer(const RefundRecord& refund, const OrderRecord& order) {
    AnswerDocument answer = AnswerDocument::Result(ResultCode::Success);
    Json::Value& root = answer.root();
    root["platformOrderNo"] = refund.platformOrderNo;
    root["merchantTradeSN"] = refund.merchantTradeSN;
    root["refundNo"] = refund.refundNo;
    root["amount"] = FenText(refund.amount);
    root["refundedAmount"] = FenText(refund.refundedAfter);
    // refundableAmount is computed from the refund's refundedAfter, not from the order's current
    // total. A repeated refund therefore answers as the first one did, even after later refunds.
    root["refundableAmount"] = FenText(order.paymentAmount - refund.refundedAfter);
    root["paymentAmount"] = FenText(order.paymentAmount);
    SetStatus(root, refund.statusAfter);
    root["time"] = LocalTimeText(refund.createdAtMs);
    return answer;
}

AnswerDocument RevokeAnswer(const RevokeRecord& revoke) {
    AnswerDocument answer = AnswerDocument::Result(ResultCode::Success);
    Json::Value& root = answer.root();
    root["platformOrderNo"] = revoke.platformOrderNo;
    root["merchantTSN"] = revoke.merchantTSN;
    root["merchantTradeSN"] = revoke.merchantTradeSN;
    root["revokeNo"] = revoke.revokeNo;
    root["reversedAmount"] = FenText(revoke.reversedAmount);
    SetStatus(root, revoke.statusAfter);
    root["time"] = LocalTimeText(revoke.createdAtMs);
    return answer;
}

std::string SerialUseText(SerialUse use) {
    switch (use) {
        case SerialUse::Payment:
            return "a payment";
        case SerialUse::Refund:
            return "a refund";
        case SerialUse::Revoke:
            return "a revoke";
        case SerialUse::None:
            break;
    }
    return "nothing";
}

// Where a new payment stands when first answered: a merchant-scanned code
// pays at once unless it is one of the test codes, a customer-scanned one
// waits for the customer.
void ChooseOutcome(OrderRecord& order, const TestPaymentCode* testCode, const Timings& timings,
                   std::int64_t now) {
    // Customer scans ignore test codes. Only the result code and the settle time (now plus
    // customerPayDelayMs) are set; the other fields keep the values the record came with.
    if (order.kind == PaymentKind::CustomerScan) {
        // The customer has yet to scan the code; the simulated one pays after a delay.
        order.resultCode = ResultCode::WaitingForScan;
        order.settlesAtMs = now + timings.customerPayDelayMs;
        return;
    }
    // A code that is not a test code pays at once.
    const PaymentOutcome outcome = testCode != nullptr ? testCode->outcome : PaymentOutcome::Paid;
    switch (outcome) {
        case PaymentOutcome::Paid:
            order.status = OrderStatus::Paid;
            order.resultCode = ResultCode::Success;
            order.paidAtMs = now;
            break;
        case PaymentOutcome::Declined:
            order.status = OrderStatus::Failed;
            // testCode is non-null here, because only a test code can give an outcome other than
            // Paid.
            order.resultCode = testCode->declineCode;
            order.closedAtMs = now;
            break;
        case PaymentOutcome::ConfirmThenPaid:
        case PaymentOutcome::ConfirmThenCancelled:
            order.resultCode = ResultCode::WaitingForConfirmation;
            order.settlesAtMs = now + timings.confirmationDelayMs;
            // Both confirm outcomes wait the same delay. settlesTo records which way the order
            // goes, and settleCode the code it will then carry; settleIfDue applies both.
            order.settlesTo = outcome == PaymentOutcome::ConfirmThenPaid ? OrderStatus::Paid
                                                                         : OrderStatus::Failed;
            order.settleCode = testCode->declineCode;
            break;
        case PaymentOutcome::TimeoutThenPaid:
            // The answer now carries PlatformTimeout, while the order itself settles after
            // timeoutSettleDelayMs.
            order.resultCode = ResultCode::PlatformTimeout;
            order.settlesAtMs = now + timings.timeoutSettleDelayMs;
            break;
    }
}

// A time-out is the platform's own answer; waiting would not change it.
bool WaitsForCustomer(const OrderRecord& order) {
    return order.status == OrderStatus::Paying &&
           (order.resultCode == ResultCode::WaitingForScan ||
            order.resultCode == ResultCode::WaitingForConfirmation);
}

}  // namespace

PaymentPlatform::PaymentPlatform(SimulatorConfig config, std::unique_ptr<OrderStore> store,
                                 SimClock& clock)
    : m_config(std::move(config)), m_store(std::move(store)), m_clock(clock) {}

PaymentPlatform::Caller PaymentPlatform::authenticate(const IncomingRequest& request) const {
    Caller caller{request.text("organizationNo"), request.text("merchantId"),
                  request.text("terminalId"), request.text("operId")};
    // All five identity members are checked together. The code that comes back decides which
    // member the refusal quotes.
    const ResultCode identity =
        m_config.check({caller.organizationNo, caller.merchantId, caller.terminalId, caller.operId,
                        request.text("devKey")});
    if (identity != ResultCode::Success) {
        std::string detail;
        switch (identity) {
            case ResultCode::UnknownInstitution:
                detail = Quoted(caller.organizationNo);
                break;
            case ResultCode::UnknownMerchant:
                detail = Quoted(caller.merchantId);
                break;
            case ResultCode::UnknownTerminal:
                detail = Quoted(caller.terminalId);
                break;
            case ResultCode::UnknownOperator:
                detail = Quoted(caller.operId);
                break;
            default:
                // The key itself is never repeated back.
                detail = "terminal " + Quoted(caller.terminalId);
                break;
        }
        throw Refusal(identity, detail);
    }
    return caller;
}

bool PaymentPlatform::settleIfDue(OrderRecord& order, std::int64_t now) {
    // Returns false and writes nothing unless the order is Paying and its settle time has come.
    // For example, with settlesAtMs 1000, now 999 gives false and now 1000 settles it.
    if (order.status != OrderStatus::Paying || !order.settlesAtMs || *order.settlesAtMs > now)
        return false;
    order.status = order.settlesTo;
    order.resultCode = order.settleCode;
    if (order.status == OrderStatus::Paid) {
        // The paid or closed time is the scheduled settle time, not now, so a late query still
        // reports when the payment settled.
        order.paidAtMs = order.settlesAtMs;
    } else {
        order.closedAtMs = order.settlesAtMs;
    }
    // Clearing the settle time makes a second call return false.
    order.settlesAtMs.reset();
    // This writes through the store, so callers must hold a transaction.
    m_store->updateOrder(order);
    return true;
}

AnswerDocument PaymentPlatform::orderAnswer(const OrderRecord& order, ResultCode code,
                                            std::int64_t time) {
    // time becomes the answer's "time" member. Callers pass now, or createdAtMs for repeats and
    // waited answers.
    AnswerDocument answer = AnswerDocument::Result(code);
    Json::Value& root = answer.root();
    SetStatus(root, order.status);
    root["platformOrderNo"] = order.platformOrderNo;
    root["merchantTradeSN"] = order.merchantTradeSN;
    root["organizationNo"] = order.organizationNo;
    root["merchantId"] = order.merchantId;
    root["terminalId"] = order.terminalId;
    root["operId"] = order.operId;
    root["payType"] = order.payType;
    root["paymentKind"] =
        order.kind == PaymentKind::CustomerScan ? "CUSTOMER_SCAN" : "MERCHANT_SCAN";
    root["orderAmount"] = FenText(order.orderAmount);
    root["paymentAmount"] = FenText(order.paymentAmount);
    root["refundedAmount"] = FenText(order.refundedAmount);
    root["refundableAmount"] = FenText(order.refundable());
    if (order.kind == PaymentKind::CustomerScan) {
        root["qrCode"] = std::string(kQrCodePrefix) + order.platformOrderNo;
    } else {
        root["paymentCodeLast4"] = order.paymentCodeLast4;
    }
    root["orderTitle"] = order.orderTitle;
    root["userOrderNo"] = order.userOrderNo;
    root["discountComment"] = order.discountComment;
    root["attachment"] = order.attachment;
    root["createTime"] = LocalTimeText(order.createdAtMs);
    root["payTime"] = TimeOrEmpty(order.paidAtMs);
    root["closeTime"] = TimeOrEmpty(order.closedAtMs);
    root["time"] = LocalTimeText(time);
    // refunds is always present, as an empty array when there are none; revoke appears only when
    // one exists.
    Json::Value& refunds = root["refunds"] = Json::Value(Json::arrayValue);
    for (const RefundRecord& refund : m_store->refundsOf(order.id)) {
        Json::Value item(Json::objectValue);
        item["refundNo"] = refund.refundNo;
        item["merchantTradeSN"] = refund.merchantTradeSN;
        item["amount"] = FenText(refund.amount);
        item["time"] = LocalTimeText(refund.createdAtMs);
        refunds.append(item);
    }
    if (const auto revoke = m_store->revokeOf(order.id)) {
        Json::Value& item = root["revoke"] = Json::Value(Json::objectValue);
        item["revokeNo"] = revoke->revokeNo;
        item["merchantTradeSN"] = revoke->merchantTradeSN;
        item["reversedAmount"] = FenText(revoke->reversedAmount);
        item["time"] = LocalTimeText(revoke->createdAtMs);
    }
    return answer;
}

AnswerDocument PaymentPlatform::merchantScanPay(const IncomingRequest& request, Waiting waiting) {
    return pay(request, PaymentKind::MerchantScan, waiting);
}

AnswerDocument PaymentPlatform::customerScanPay(const IncomingRequest& request, Waiting waiting) {
    return pay(request, PaymentKind::CustomerScan, waiting);
}

AnswerDocument PaymentPlatform::pay(const IncomingRequest& request, PaymentKind kind,
                                    Waiting waiting) {
    // readPayment runs before the lock, so a refused member, identity, amount or code never takes
    // the mutex or touches the store.
    NewPayment payment = readPayment(request, kind);
    OrderRecord& order = payment.order;

    // The mutex orders threads in this process, and the transaction orders writers that share the
    // file.
    std::unique_lock lock(m_mutex);
    const std::int64_t now = m_clock.nowMs();
    Transaction transaction(m_store->database());
    // The duplicate check and the insert share one transaction, so two requests with one serial
    // cannot both insert.
    if (std::optional<AnswerDocument> repeated = answerRepeatedPayment(order, now)) {
        transaction.commit();
        return *std::move(repeated);
    }
    order.createdAtMs = now;
    ChooseOutcome(order, payment.testCode, m_config.timings, now);
    m_store->insertOrder(order);
    // A delay of zero settles at once, as if the customer were quicker than the answer.
    settleIfDue(order, now);
    // The answer is built before commit because orderAnswer reads refunds and the revoke from the
    // store.
    AnswerDocument answer = orderAnswer(order, order.resultCode, now);
    transaction.commit();
    // The lock is released before any wait, so a sync call does not hold up other requests while
    // it polls.
    lock.unlock();

    // Orders that are already settled or declined, or that carry PlatformTimeout, return the first
    // answer.
    if (waiting == Waiting::UntilSettled && WaitsForCustomer(order)) {
        return waitUntilSettled(std::move(order));
    }
    return answer;
}

PaymentPlatform::NewPayment PaymentPlatform::readPayment(const IncomingRequest& request,
                                                         PaymentKind kind) const {
    const bool merchantScan = kind == PaymentKind::MerchantScan;
    if (merchantScan) {
        RequireMembers(request, {"paymentCode"}, Members::WithPayment);
    } else {
        RequireMembers(request, {}, Members::WithPayment);
    }
    const Caller caller = authenticate(request);

    NewPayment payment;
    OrderRecord& order = payment.order;
    order.organizationNo = caller.organizationNo;
    order.merchantId = caller.merchantId;
    order.terminalId = caller.terminalId;
    order.operId = caller.operId;
    order.kind = kind;
    // identifier refuses an empty serial or one longer than 64 bytes.
    order.merchantTradeSN = request.identifier("merchantTradeSN");
    order.paymentAmount = Amount(request, "paymentAmount");
    order.orderAmount = Amount(request, "orderAmount");
    // Equal amounts pass. For example, payment 100 with order 120 passes, while 120 with 100 is
    // refused.
    if (order.paymentAmount > order.orderAmount) {
        throw Refusal(ResultCode::PaymentAboveOrder,
                      FenText(order.paymentAmount) + " > " + FenText(order.orderAmount));
    }
    order.payType = request.text("payType");
    if (std::find(kPayTypes.begin(), kPayTypes.end(), order.payType) == kPayTypes.end()) {
        throw Refusal(ResultCode::BadPayType, "payType is " + Quoted(order.payType));
    }
    if (merchantScan) {
        const std::string paymentCode = CheckedPaymentCode(request);
        // CheckedPaymentCode requires at least six characters, so the last four exist; only they
        // are kept.
        order.paymentCodeLast4 = paymentCode.substr(paymentCode.size() - 4);
        // This is null for a code that is not a test code, which ChooseOutcome treats as paying.
        payment.testCode = FindTestPaymentCode(paymentCode);
    }
    order.orderTitle = request.text("orderTitle");
    order.userOrderNo = request.text("userOrderNo");
    order.discountComment = request.text("discountComment");
    order.attachment = request.text("attachment");
    return payment;
}

std::optional<AnswerDocument> PaymentPlatform::answerRepeatedPayment(const OrderRecord& order,
                                                                     std::int64_t now) {
    switch (const SerialUse use = m_store->serialUse(order.merchantId, order.merchantTradeSN)) {
        case SerialUse::None:
            return std::nullopt;
        case SerialUse::Payment: {
            // The same payment sent again: answer the order that exists.
            OrderRecord existing = *m_store->orderBySerial(order.merchantId, order.merchantTradeSN);
            settleIfDue(existing, now);
            // Nothing in the new request is compared with the stored order. The repeat answers
            // with the stored amounts and texts, and with createdAtMs as its time.
            return orderAnswer(existing, ResultCode::DuplicateSerialNumber, existing.createdAtMs);
        }
        // A serial already used for a refund or a revoke cannot name a new payment.
        default:
            throw Refusal(ResultCode::SerialNumberConflict, "it names " + SerialUseText(use));
    }
}

AnswerDocument PaymentPlatform::waitUntilSettled(OrderRecord order) {
    const std::int64_t deadline = m_clock.nowMs() + m_config.timings.syncWaitMs;
    for (;;) {
        {
            // Each pass takes the lock and a short transaction of its own and re-reads the order,
            // then releases both before sleeping.
            std::lock_guard lock(m_mutex);
            const std::int64_t now = m_clock.nowMs();
            Transaction transaction(m_store->database());
            // Another thread or process may have settled or revoked it meanwhile.
            order = *m_store->orderById(order.id);
            settleIfDue(order, now);
            // At the deadline the order may still be Paying, and the answer then says so.
            if (IsSettled(order.status) || now >= deadline) {
                AnswerDocument answer = orderAnswer(order, order.resultCode, order.createdAtMs);
                transaction.commit();
                return answer;
            }
            transaction.commit();
        }
        const std::int64_t now = m_clock.nowMs();
        // Sleeps for the poll interval, but no longer than until the deadline or the settle time.
        // For example, poll 500, deadline in 300 and settle in 120 give a sleep of 120. The
        // minimum of 1 ms turns a past time into a short sleep, and the next pass then settles the
        // order or returns.
        std::int64_t pause = std::min(m_config.timings.syncPollMs, deadline - now);
        if (order.settlesAtMs) pause = std::min(pause, *order.settlesAtMs - now);
        m_clock.sleepForMs(std::max<std::int64_t>(pause, 1));
    }
}

AnswerDocument PaymentPlatform::orderQuery(const IncomingRequest& request) {
    RequireMembers(request, {"queryCond"}, Members::CommonOnly);
    const Caller caller = authenticate(request);
    // queryCond is limited like an identifier: it must not be empty and may be at most 64 bytes.
    const std::string& condition = request.identifier("queryCond");

    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock.nowMs();
    Transaction transaction(m_store->database());
    // A platform order number wins over a merchant trade serial number.
    auto order = m_store->orderByPlatformNo(caller.merchantId, condition);
    if (!order) order = m_store->orderBySerial(caller.merchantId, condition);
    if (!order) {
        throw Refusal(ResultCode::OrderNotFound,
                      "no platformOrderNo or merchantTradeSN " + Quoted(condition));
    }
    // A query also settles a due order and stores it, so querying is one of the ways an order
    // moves on.
    settleIfDue(*order, now);
    AnswerDocument answer = orderAnswer(*order, ResultCode::Success, now);
    transaction.commit();
    return answer;
}

AnswerDocument PaymentPlatform::refund(const IncomingRequest& request) {
    RequireMembers(request, {"platformOrderNo", "amount"}, Members::CommonOnly);
    const Caller caller = authenticate(request);
    // This is the refund's own serial; serialUse keeps it apart from the merchant's payment and
    // revoke serials.
    const std::string& serial = request.identifier("merchantTradeSN");
    const std::string& platformOrderNo = request.identifier("platformOrderNo");
    const std::int64_t amount = Amount(request, "amount");

    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock.nowMs();
    Transaction transaction(m_store->database());
    // A serial that already names a refund is checked first, so an exact repeat never reaches the
    // serial conflict below.
    if (const auto earlier = m_store->refundBySerial(caller.merchantId, serial)) {
        // The same refund sent again refunds nothing more and answers the same.
        if (earlier->platformOrderNo != platformOrderNo || earlier->amount != amount) {
            throw Refusal(ResultCode::SerialNumberConflict,
                          "it names refund " + earlier->refundNo + " of another order or amount");
        }
        // Nothing was written on this path, so it returns before commit.
        return RefundAnswer(*earlier, *m_store->orderById(earlier->orderId));
    }
    if (const SerialUse use = m_store->serialUse(caller.merchantId, serial);
        use != SerialUse::None) {
        throw Refusal(ResultCode::SerialNumberConflict, "it names " + SerialUseText(use));
    }
    auto order = m_store->orderByPlatformNo(caller.merchantId, platformOrderNo);
    if (!order)
        throw Refusal(ResultCode::OrderNotFound, "platformOrderNo " + Quoted(platformOrderNo));
    // The order is settled first, so a payment that has just come due can be refunded in the same
    // request.
    settleIfDue(*order, now);
    switch (order->status) {
        case OrderStatus::Paying:
        case OrderStatus::Failed:
        case OrderStatus::Closed:
            throw Refusal(ResultCode::OrderNotPaid,
                          "the order is " + std::string(StatusName(order->status)));
        case OrderStatus::Reversed:
            throw Refusal(ResultCode::OrderStateForbids, "the order was revoked");
        // Paid and PartiallyRefunded go on; a Refunded order also falls through and meets the
        // balance check below.
        default:
            break;
    }
    if (amount > order->refundable()) {
        throw Refusal(ResultCode::RefundExceedsBalance, "asked " + FenText(amount) +
                                                            " fen, refundable " +
                                                            FenText(order->refundable()) + " fen");
    }
    order->refundedAmount += amount;
    // For example, with payment 1000 and 300 refunded, an amount of 700 brings the total to 1000
    // and makes the order Refunded; 200 instead gives 500 and PartiallyRefunded.
    order->status = order->refundedAmount == order->paymentAmount ? OrderStatus::Refunded
                                                                  : OrderStatus::PartiallyRefunded;
    // The order update and the refund row share the transaction, so the refunded total and the
    // refund rows stay in step.
    m_store->updateOrder(*order);
    RefundRecord refund;
    refund.orderId = order->id;
    refund.platformOrderNo = order->platformOrderNo;
    refund.merchantId = caller.merchantId;
    refund.merchantTradeSN = serial;
    refund.amount = amount;
    // refundedAfter records the total at this point, for answering repeats of this refund.
    refund.refundedAfter = order->refundedAmount;
    refund.statusAfter = order->status;
    refund.createdAtMs = now;
    m_store->insertRefund(refund);
    transaction.commit();
    return RefundAnswer(refund, *order);
}

AnswerDocument PaymentPlatform::revoke(const IncomingRequest& request) {
    RequireMembers(request, {"merchantTSN"}, Members::CommonOnly);
    const Caller caller = authenticate(request);
    const std::string& serial = request.identifier("merchantTradeSN");
    // merchantTSN names the payment to revoke by the payment's own serial, while merchantTradeSN
    // is the revoke's serial.
    const std::string& paymentSerial = request.identifier("merchantTSN");

    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock.nowMs();
    Transaction transaction(m_store->database());
    if (const auto earlier = m_store->revokeBySerial(caller.merchantId, serial)) {
        // The same revoke serial is accepted again only for the same payment, and then answers the
        // stored revoke without writing.
        if (earlier->merchantTSN != paymentSerial) {
            throw Refusal(ResultCode::SerialNumberConflict,
                          "it names revoke " + earlier->revokeNo + " of another payment");
        }
        return RevokeAnswer(*earlier);
    }
    if (const SerialUse use = m_store->serialUse(caller.merchantId, serial);
        use != SerialUse::None) {
        throw Refusal(ResultCode::SerialNumberConflict, "it names " + SerialUseText(use));
    }
    auto order = m_store->orderBySerial(caller.merchantId, paymentSerial);
    if (!order)
        throw Refusal(ResultCode::OrderNotFound,
                      "no payment with merchantTSN " + Quoted(paymentSerial));
    // A payment is revoked once; asking again answers that revoke.
    if (const auto earlier = m_store->revokeOf(order->id)) return RevokeAnswer(*earlier);
    // The order is settled first, so one that has just paid is reversed rather than closed.
    settleIfDue(*order, now);

    RevokeRecord revoke;
    switch (order->status) {
        // A payment still waiting is closed with nothing reversed, and its pending settle is
        // dropped so that it never pays later.
        case OrderStatus::Paying:
            order->status = OrderStatus::Closed;
            order->settlesAtMs.reset();
            break;
        case OrderStatus::Paid:
        case OrderStatus::PartiallyRefunded:
            // Whatever is not yet refunded is reversed. For example, 1000 paid with 300 refunded
            // gives a reversedAmount of 700, and refundedAmount becomes 1000.
            revoke.reversedAmount = order->paymentAmount - order->refundedAmount;
            order->refundedAmount = order->paymentAmount;
            order->status = OrderStatus::Reversed;
            break;
        case OrderStatus::Refunded:
            throw Refusal(ResultCode::OrderStateForbids,
                          "the order is fully refunded; nothing is left to revoke");
        default:
            // Failed, Closed and Reversed orders cannot be revoked.
            throw Refusal(ResultCode::OrderStateForbids,
                          "the order is " + std::string(StatusName(order->status)));
    }
    // Both the closed and the reversed path record now as the close time.
    order->closedAtMs = now;
    m_store->updateOrder(*order);
    revoke.orderId = order->id;
    revoke.platformOrderNo = order->platformOrderNo;
    revoke.merchantId = caller.merchantId;
    revoke.merchantTradeSN = serial;
    revoke.merchantTSN = paymentSerial;
    revoke.statusAfter = order->status;
    revoke.createdAtMs = now;
    // The order update and the revoke row are committed together.
    m_store->insertRevoke(revoke);
    transaction.commit();
    return RevokeAnswer(revoke);
}

}  // namespace tavo::simulator
