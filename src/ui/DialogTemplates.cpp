// The two templates, control by control in template order, which is also
// the order of the Tab key over the controls with WS_TABSTOP.
#include "DialogTemplates.h"

#include <array>

#include "ControlIds.h"
#include "Resource.h"

namespace tavo::ui {

namespace {

using namespace framework;
namespace id = form::id;

constexpr WORD kEnglishUnitedStates = 0x0409;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

constexpr DialogItemTemplate PushButton(int controlId, std::u16string_view text, short x, short y,
                                        short cx, short cy) {
    return {ControlClass::Button,
            controlId,
            text,
            0,
            x,
            y,
            cx,
            cy,
            kChild | BS_PUSHBUTTON | WS_TABSTOP,
            0};
}
constexpr DialogItemTemplate DefaultPushButton(int controlId, std::u16string_view text, short x,
                                               short y, short cx, short cy, DWORD extraStyle = 0) {
    return {ControlClass::Button,
            controlId,
            text,
            0,
            x,
            y,
            cx,
            cy,
            kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | extraStyle,
            0};
}
constexpr DialogItemTemplate Field(int controlId, short x, short y, short cx, short cy) {
    return {ControlClass::Edit,
            controlId,
            u"",
            0,
            x,
            y,
            cx,
            cy,
            kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
            0};
}
constexpr DialogItemTemplate MaskedField(int controlId, short x, short y, short cx, short cy) {
    return {ControlClass::Edit,
            controlId,
            u"",
            0,
            x,
            y,
            cx,
            cy,
            kChild | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
            0};
}
constexpr DialogItemTemplate MultiLineField(int controlId, short x, short y, short cx, short cy) {
    return {ControlClass::Edit,
            controlId,
            u"",
            0,
            x,
            y,
            cx,
            cy,
            kChild | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
            0};
}
constexpr DialogItemTemplate OutputBox(int controlId, short x, short y, short cx, short cy) {
    return {ControlClass::Edit,
            controlId,
            u"",
            0,
            x,
            y,
            cx,
            cy,
            kChild | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER |
                WS_TABSTOP,
            0};
}
constexpr DialogItemTemplate Label(std::u16string_view text, short x, short y, short cx, short cy,
                                   DWORD extraStyle = 0) {
    return {ControlClass::Static,
            IDC_STATIC,
            text,
            0,
            x,
            y,
            cx,
            cy,
            kChild | SS_LEFT | WS_GROUP | extraStyle,
            0};
}
constexpr DialogItemTemplate GroupBox(std::u16string_view text, short x, short y, short cx,
                                      short cy) {
    return {ControlClass::Button, IDC_STATIC, text, 0, x, y, cx, cy, kChild | BS_GROUPBOX, 0};
}
constexpr DialogItemTemplate RadioButton(int controlId, std::u16string_view text, short x, short y,
                                         short cx, short cy) {
    return {ControlClass::Button, controlId, text, 0, x, y, cx, cy, kChild | BS_AUTORADIOBUTTON, 0};
}
constexpr DialogItemTemplate CheckBox(int controlId, std::u16string_view text, short x, short y,
                                      short cx, short cy) {
    return {ControlClass::Button,
            controlId,
            text,
            0,
            x,
            y,
            cx,
            cy,
            kChild | BS_AUTOCHECKBOX | WS_TABSTOP,
            0};
}
constexpr DialogItemTemplate Icon(UINT iconId, short x, short y, short cx, short cy) {
    return {ControlClass::Static, IDC_STATIC, u"", iconId, x, y, cx, cy, kChild | SS_ICON, 0};
}

constexpr std::array kMainItems{
    DefaultPushButton(id::kOk, u"OK", 209, 361, 50, 14),                              // 1
    PushButton(id::kCancel, u"Cancel", 430, 361, 50, 14),                             // 2
    PushButton(id::kRefund, u"Refund", 7, 7, 50, 14),                                 // 3
    PushButton(id::kMerchantScanPay, u"merchantScanPay", 59, 7, 70, 14),              // 4
    PushButton(id::kCustomerScanPay, u"customerScanPay", 132, 7, 70, 14),             // 5
    PushButton(id::kOrderQuery, u"orderQuery", 205, 7, 70, 14),                       // 6
    PushButton(id::kGetVersion, u"getVersion", 278, 7, 50, 14),                       // 7
    OutputBox(id::kOutput, 7, 255, 473, 100),                                         // 8
    MaskedField(id::kPaymentCode, 53, 201, 202, 14),                                  // 9
    Label(u"付款码：", 9, 204, 33, 8),                                                // 10
    Label(u"付款金额：", 7, 222, 41, 8),                                              // 11
    Field(id::kPaymentAmount, 53, 218, 70, 14),                                       // 12
    Label(u"平台订单号：", 7, 189, 49, 8),                                            // 13
    Field(id::kPlatformOrderNo, 53, 184, 201, 14),                                    // 14
    Label(u"机构号：", 7, 122, 33, 8),                                                // 15
    Field(id::kOrganizationNo, 53, 117, 201, 14),                                     // 16
    Label(u"商户ID：", 7, 155, 32, 8),                                                // 17
    Field(id::kMerchantId, 53, 151, 201, 14),                                         // 18
    Label(u"终端ID：", 7, 139, 32, 8),                                                // 19
    Field(id::kTerminalId, 53, 134, 201, 14),                                         // 20
    Label(u"操作员ID：", 261, 223, 40, 8),                                            // 21
    Field(id::kOperId, 310, 218, 81, 14),                                             // 22
    Label(u"设备key：", 7, 172, 36, 8),                                               // 23
    MaskedField(id::kDevKey, 53, 167, 201, 14),                                       // 24
    Label(u"订单总金额：", 131, 222, 49, 8),                                          // 25
    Field(id::kOrderAmount, 183, 218, 70, 14),                                        // 26
    GroupBox(u"支付方式", 13, 85, 131, 26),                                           // 27
    RadioButton(id::kWxPay, u"WXPay", 20, 95, 39, 10),                                // 28
    RadioButton(id::kAliPay, u"ALIPay", 60, 95, 39, 10),                              // 29
    RadioButton(id::kYlPay, u"YLPay", 103, 95, 35, 10),                               // 30
    Label(u"订单标题：", 260, 93, 41, 8),                                             // 31
    MultiLineField(id::kOrderTitle, 310, 92, 170, 24),                                // 32
    Label(u"用户订单号：", 257, 124, 49, 8),                                          // 33
    MultiLineField(id::kUserOrderNo, 310, 123, 170, 23),                              // 34
    Label(u"优惠说明：", 260, 155, 41, 8),                                            // 35
    MultiLineField(id::kDiscountComment, 310, 153, 170, 27),                          // 36
    Label(u"附加数据：", 263, 190, 41, 8),                                            // 37
    MultiLineField(id::kAttachment, 310, 188, 170, 27),                               // 38
    PushButton(id::kRefundSyncA, u"RefundSyncA", 416, 22, 50, 14),                    // 39
    PushButton(id::kCustomerScanPayA, u"customerScanPayA", 132, 23, 70, 14),          // 40
    PushButton(id::kOrderQueryA, u"orderQueryA", 206, 23, 70, 14),                    // 41
    PushButton(id::kGetVersionA, u"getVersionA", 278, 23, 50, 14),                    // 42
    PushButton(id::kMerchantScanPaySyncA, u"merchantScanPaySyncA", 331, 7, 84, 14),   // 43
    PushButton(id::kCustomerScanPaySyncA, u"customerScanPaySyncA", 331, 22, 84, 14),  // 44
    PushButton(id::kOrderQuerySyncA, u"orderQuerySyncA", 332, 37, 84, 14),            // 45
    Field(id::kMerchantOrderNo, 53, 235, 201, 14),                                    // 46
    Label(u"商户单号：", 7, 237, 41, 8),                                              // 47
    PushButton(id::kRevoke, u"revoke", 7, 38, 70, 14),                                // 48
    PushButton(id::kRevokeA, u"revokeA", 7, 53, 70, 14),                              // 49
    PushButton(id::kRevokeSyncA, u"revokeSyncA", 7, 68, 84, 14),                      // 50
    Field(id::kRevokeMerchantOrderNo, 320, 237, 160, 14),                             // 51
    Label(u"撤销商户单号：", 260, 238, 58, 8),                                        // 52
    CheckBox(id::kAutoSerialNumber, u"自动生成商户单号", 103, 71, 80, 10),            // 53
};

constexpr std::array kAboutItems{
    Icon(IDR_MAINFRAME, 14, 14, 21, 20),
    Label(u"tavoRelixTester, Version 1.0", 42, 14, 114, 8, SS_NOPREFIX),
    DefaultPushButton(IDOK, u"OK", 113, 41, 50, 14, WS_GROUP),
};

constexpr DialogTemplate kMainTemplate{
    IDD_TAVORELIXTESTER_DIALOG,
    kEnglishUnitedStates,
    u"tavoRelixTester",
    0,
    0,
    487,
    377,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_SETFONT |
        DS_FIXEDSYS,
    WS_EX_APPWINDOW,
    u"MS Shell Dlg",
    8,
    400,  // normal weight
    false,
    1,  // DEFAULT_CHARSET
    kMainItems,
};

constexpr DialogTemplate kAboutTemplate{
    IDD_ABOUTBOX,
    kEnglishUnitedStates,
    u"About tavoRelixTester",
    0,
    0,
    170,
    62,
    DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    u"MS Shell Dlg",
    8,
    400,
    false,
    1,
    kAboutItems,
};

}  // namespace

const DialogTemplate& MainDialogTemplate() { return kMainTemplate; }
const DialogTemplate& AboutDialogTemplate() { return kAboutTemplate; }

}  // namespace tavo::ui
