// The two templates, control by control in template order, which is also
// the order of the Tab key over the controls with WS_TABSTOP. The main
// window's controls take their kinds and captions from the form's control
// list; what is written here is the window's own: places, styles, labels.
#include "DialogTemplates.h"

#include <array>

#include "ControlIds.h"
#include "FormControls.h"
#include "Resource.h"

namespace tavo::ui {

namespace {

using namespace framework;
namespace id = form::id;

// A Windows language identifier keeps the primary language in its low ten bits and the sublanguage
// above them, so the resource script splits 0x0409 into 0x0409 & 0x3FF = 9 and 0x0409 >> 10 = 1,
// and writes "LANGUAGE 9, 1".
constexpr WORD kEnglishUnitedStates = 0x0409;
// Item ORs these bits into every control's style, so no entry in either table repeats them. A
// control's own style can add bits but cannot clear these.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Every item of both templates is made here.
constexpr DialogItemTemplate Item(ControlClass windowClass, int controlId, std::u16string_view text,
                                  UINT icon, short x, short y, short cx, short cy, DWORD style) {
    // The extended style is always 0 here, so no control of either template carries an extended
    // style. Only the dialogs set one, through their own templates.
    return {windowClass, controlId, text, icon, x, y, cx, cy, kChild | style, 0};
}

// How the window shows each kind of form control.
struct KindLook {
    // The predefined window class the control is created from.
    ControlClass windowClass;
    // The class-specific and WS_ style bits for the kind. Control ORs the entry's extra style on
    // top of these.
    DWORD style;
};

// Maps a form kind to its window class and base style. PushButton breaks out of the switch, and so
// does any value the switch does not name, so both end at the push-button look below.
constexpr KindLook LookOf(form::ControlKind kind) {
    using enum form::ControlKind;
    // Every edit-class kind gets a border and a tab stop. The kinds differ only in their ES_ and
    // scroll bits.
    constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP;
    switch (kind) {
        case SingleLineField:
            return {ControlClass::Edit, ES_AUTOHSCROLL | kEdit};
        case MaskedField:
            return {ControlClass::Edit, ES_PASSWORD | ES_AUTOHSCROLL | kEdit};
        case MultiLineField:
            // The kind can hold several lines and scrolls vertically as text is added.
            return {ControlClass::Edit, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | kEdit};
        case OutputBox:
            // OutputBox differs from MultiLineField only by ES_WANTRETURN. In a dialog, Enter in
            // this box then starts a new line instead of pressing the default button.
            return {ControlClass::Edit,
                    ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | kEdit};
        case RadioButton:
            // Unlike the check box, a radio button gets no WS_TABSTOP of its own.
            return {ControlClass::Button, BS_AUTORADIOBUTTON};
        case CheckBox:
            return {ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP};
        case PushButton:
            break;
    }
    return {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP};
}

// A control of the form, its kind and caption taken from the form's list; an
// id missing from it stops the build. The window adds only its place and
// any style of its own.
constexpr DialogItemTemplate Control(int controlId, short x, short y, short cx, short cy,
                                     DWORD extraStyle = 0) {
    // The form's list supplies the control's kind and caption, so a caption changed there changes
    // the window's label too.
    const form::ControlInfo& control = *form::FindControl(controlId);
    // The window class and base style come from the kind alone, so every control of one kind looks
    // the same unless extraStyle adds to it.
    const KindLook look = LookOf(control.kind);
    // The extra style can only add bits to the kind's look. BS_PUSHBUTTON is zero, so a
    // push-button kind given BS_DEFPUSHBUTTON ends as BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD |
    // WS_VISIBLE.
    return Item(look.windowClass, controlId, control.caption, 0, x, y, cx, cy,
                look.style | extraStyle);
}

// A fixed caption that the form's list does not describe. It has no id of its own and no tab stop.
constexpr DialogItemTemplate Label(std::u16string_view text, short x, short y, short cx, short cy,
                                   DWORD extraStyle = 0) {
    // WS_GROUP on every label makes the control after it begin a new group for the dialog's
    // arrow-key and tab navigation.
    return Item(ControlClass::Static, IDC_STATIC, text, 0, x, y, cx, cy,
                SS_LEFT | WS_GROUP | extraStyle);
}

// The trailing numbers are one-based positions in the array, and the Tab key follows them, not the
// coordinates. OK (1) at x 209 is followed by Cancel (2) at x 430, then Refund (3) at x 7.
// Inserting an entry shifts the tab order of every control after it. The array's size is deduced
// from the list: 53 entries.
constexpr std::array kMainItems{
    Control(id::kOk, 209, 361, 50, 14, BS_DEFPUSHBUTTON),                                  // 1
    Control(id::kCancel, 430, 361, 50, 14),                                                // 2
    Control(id::kRefund, 7, 7, 50, 14),                                                    // 3
    Control(id::kMerchantScanPay, 59, 7, 70, 14),                                          // 4
    Control(id::kCustomerScanPay, 132, 7, 70, 14),                                         // 5
    Control(id::kOrderQuery, 205, 7, 70, 14),                                              // 6
    Control(id::kGetVersion, 278, 7, 50, 14),                                              // 7
    Control(id::kOutput, 7, 255, 473, 100),                                                // 8
    Control(id::kPaymentCode, 53, 201, 202, 14),                                           // 9
    Label(u"付款码：", 9, 204, 33, 8),                                                     // 10
    Label(u"付款金额：", 7, 222, 41, 8),                                                   // 11
    Control(id::kPaymentAmount, 53, 218, 70, 14),                                          // 12
    Label(u"平台订单号：", 7, 189, 49, 8),                                                 // 13
    Control(id::kPlatformOrderNo, 53, 184, 201, 14),                                       // 14
    Label(u"机构号：", 7, 122, 33, 8),                                                     // 15
    Control(id::kOrganizationNo, 53, 117, 201, 14),                                        // 16
    Label(u"商户ID：", 7, 155, 32, 8),                                                     // 17
    Control(id::kMerchantId, 53, 151, 201, 14),                                            // 18
    Label(u"终端ID：", 7, 139, 32, 8),                                                     // 19
    Control(id::kTerminalId, 53, 134, 201, 14),                                            // 20
    Label(u"操作员ID：", 261, 223, 40, 8),                                                 // 21
    Control(id::kOperId, 310, 218, 81, 14),                                                // 22
    Label(u"设备key：", 7, 172, 36, 8),                                                    // 23
    Control(id::kDevKey, 53, 167, 201, 14),                                                // 24
    Label(u"订单总金额：", 131, 222, 49, 8),                                               // 25
    Control(id::kOrderAmount, 183, 218, 70, 14),                                           // 26
    Item(ControlClass::Button, IDC_STATIC, u"支付方式", 0, 13, 85, 131, 26, BS_GROUPBOX),  // 27
    Control(id::kWxPay, 20, 95, 39, 10),                                                   // 28
    Control(id::kAliPay, 60, 95, 39, 10),                                                  // 29
    Control(id::kYlPay, 103, 95, 35, 10),                                                  // 30
    Label(u"订单标题：", 260, 93, 41, 8),                                                  // 31
    Control(id::kOrderTitle, 310, 92, 170, 24),                                            // 32
    Label(u"用户订单号：", 257, 124, 49, 8),                                               // 33
    Control(id::kUserOrderNo, 310, 123, 170, 23),                                          // 34
    Label(u"优惠说明：", 260, 155, 41, 8),                                                 // 35
    Control(id::kDiscountComment, 310, 153, 170, 27),                                      // 36
    Label(u"附加数据：", 263, 190, 41, 8),                                                 // 37
    Control(id::kAttachment, 310, 188, 170, 27),                                           // 38
    Control(id::kRefundSyncA, 416, 22, 50, 14),                                            // 39
    Control(id::kCustomerScanPayA, 132, 23, 70, 14),                                       // 40
    Control(id::kOrderQueryA, 206, 23, 70, 14),                                            // 41
    Control(id::kGetVersionA, 278, 23, 50, 14),                                            // 42
    Control(id::kMerchantScanPaySyncA, 331, 7, 84, 14),                                    // 43
    Control(id::kCustomerScanPaySyncA, 331, 22, 84, 14),                                   // 44
    Control(id::kOrderQuerySyncA, 332, 37, 84, 14),                                        // 45
    Control(id::kMerchantOrderNo, 53, 235, 201, 14),                                       // 46
    Label(u"商户单号：", 7, 237, 41, 8),                                                   // 47
    Control(id::kRevoke, 7, 38, 70, 14),                                                   // 48
    Control(id::kRevokeA, 7, 53, 70, 14),                                                  // 49
    Control(id::kRevokeSyncA, 7, 68, 84, 14),                                              // 50
    Control(id::kRevokeMerchantOrderNo, 320, 237, 160, 14),                                // 51
    Label(u"撤销商户单号：", 260, 238, 58, 8),                                             // 52
    Control(id::kAutoSerialNumber, 103, 71, 80, 10),                                       // 53
};

// The icon static has an empty text and names IDR_MAINFRAME in its icon field. The resource script
// then writes that number in place of a quoted text.
constexpr std::array kAboutItems{
    Item(ControlClass::Static, IDC_STATIC, u"", IDR_MAINFRAME, 14, 14, 21, 20, SS_ICON),
    Label(u"tavoRelixTester, Version 1.0", 42, 14, 114, 8, SS_NOPREFIX),
    Item(ControlClass::Button, IDOK, u"OK", 0, 113, 41, 50, 14,
         BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
};

// Places and sizes are in dialog units. The widest items end at x 480 (7 + 473 and 430 + 50),
// leaving a 7-unit margin inside the width of 487. The OK row ends at y 361 + 14 = 375, within the
// height of 377. DS_SETFONT makes the font fields below count. WS_THICKFRAME lets the user resize
// the window, while the script's empty layout keeps every control in place.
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

// DS_MODALFRAME without WS_THICKFRAME gives a box the user cannot resize. Its OK button ends at x
// 113 + 50 = 163 and y 41 + 14 = 55, inside the 170 by 62 box.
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

// Returns a reference to a namespace-scope constexpr object, valid for the whole run. The resource
// module hands out its address.
const DialogTemplate& MainDialogTemplate() { return kMainTemplate; }
// Same as above, for the About box's template.
const DialogTemplate& AboutDialogTemplate() { return kAboutTemplate; }

}  // namespace tavo::ui
