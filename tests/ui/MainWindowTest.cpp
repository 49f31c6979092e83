// The main window: its fresh state read through the form operations, its
// geometry, fonts and tab order, the form operations on real controls, the
// keyboard filter, the command buttons and closing.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "ControlIds.h"
#include "DialogTemplates.h"
#include "EntryPoints.h"
#include "FormControls.h"
#include "MainWindowFixture.h"
#include "MemoryForm.h"
#include "QtMultiLineEdit.h"
#include "QtText.h"
#include "TesterCommands.h"
#include "TextConversion.h"
#include "UiTestSupport.h"

namespace tavo::ui_test {
namespace {

namespace id = form::id;
using framework::ItemKind;

// Labels traces and failure messages, e.g. 1024 gives "control 1024".
std::string Name(int controlId) { return "control " + std::to_string(controlId); }

using MainWindow = MainWindowFixture;

// The expected state comes from a MemoryForm initialised with the same texts. Each form control's
// text (line ends made CR LF by WithCrLf) and check state must match the dialog's.
TEST_F(MainWindow, StartsWithTheInitialFormReadThroughTheFormOperations) {
    form::MemoryForm expected;
    form::InitialiseForm(expected, kInitialTexts);
    for (const form::ControlInfo& control : form::FormControls()) {
        SCOPED_TRACE(Name(control.id));
        EXPECT_EQ(m_dialog->GetDlgItemText(control.id),
                  WithCrLf(expected.GetDlgItemText(control.id)));
        EXPECT_EQ(m_dialog->IsDlgButtonChecked(control.id),
                  expected.IsDlgButtonChecked(control.id));
    }
    // The order title starts 128 code units long, with a backslash at index 2.
    const std::u16string title = m_dialog->GetDlgItemText(id::kOrderTitle);
    ASSERT_EQ(title.size(), 128u);
    EXPECT_EQ(title[2], u'\\');
    // Of the pay-type radio range, WxPay starts checked, and the serial-number check box starts
    // checked.
    EXPECT_EQ(m_dialog->GetCheckedRadioButton(id::kFirstPayType, id::kLastPayType), id::kWxPay);
    EXPECT_EQ(m_dialog->IsDlgButtonChecked(id::kAutoSerialNumber), 1u);
    for (const int empty :
         {id::kOutput, id::kUserOrderNo, id::kMerchantOrderNo, id::kRevokeMerchantOrderNo}) {
        EXPECT_EQ(m_dialog->GetDlgItemText(empty), u"") << Name(empty);
    }
}

TEST_F(MainWindow, IsATitledMinimisableWindowCentredOnThePrimaryScreenWithTheFocusOnOk) {
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("tavoRelixTester"));
    EXPECT_EQ(m_window->windowType(), Qt::Window);  // a taskbar entry of its own
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_NE(m_window->minimumSize(), m_window->maximumSize()) << "the window can be resized";

    // The frame's centre must lie within one pixel of the centre of the primary screen's available
    // area, which leaves room for halving odd sizes.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = m_window->frameGeometry().center() - work.center();
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);

    // Focus starts on OK, which is also the default button.
    EXPECT_EQ(m_window->focusWidget(), m_window->Control(id::kOk));
    EXPECT_TRUE(static_cast<QPushButton*>(m_window->Control(id::kOk))->isDefault());
}

TEST_F(MainWindow, PlacesEveryControlAndTheClientAreaFromTheirDialogUnits) {
    // Windows' dialog base units: the average of the 52 letters' advance,
    // rounded, and the character height.
    const QFontMetrics metrics(m_window->font());
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters/26 is twice the average advance, so adding 1 and halving rounds the average to the
    // nearest pixel. A 364-pixel string gives (14 + 1) / 2 = 7, and 390 pixels gives (15 + 1) / 2
    // = 8.
    const int baseX = (letters / 26 + 1) / 2;
    const int baseY = metrics.height();
    ASSERT_EQ(m_window->BaseUnits().x, baseX);
    ASSERT_EQ(m_window->BaseUnits().y, baseY);
    // Horizontal dialog units are quarters of baseX, and vertical ones are eighths of baseY. The
    // window's 487 units at baseX 7 come to about 852 pixels.
    const auto pixels = [&](int units, int base, int per) {
        return framework::MulDiv(units, base, per);
    };

    EXPECT_EQ(m_window->size(), QSize(pixels(487, baseX, 4), pixels(377, baseY, 8)));
    // Template item i must be the widget ItemWidget(i) returns; the failure message counts items
    // from 1.
    const auto items = ui::MainDialogTemplate().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const framework::DialogItemTemplate& item = items[i];
        EXPECT_EQ(m_window->ItemWidget(i)->geometry(),
                  QRect(pixels(item.x, baseX, 4), pixels(item.y, baseY, 8),
                        pixels(item.cx, baseX, 4), pixels(item.cy, baseY, 8)))
            << "item " << i + 1;
    }
}

// The room that a control leaves its text, as its style draws it.
QRect TextRoom(QWidget* widget, ItemKind kind) {
    // Each kind asks its style for the same rectangle the style paints its text into, so a caption
    // that fits here fits on screen.
    switch (kind) {
        case ItemKind::PushButton:
        case ItemKind::DefaultPushButton:
        case ItemKind::CheckBox:
        // For buttons, check boxes and radio buttons, the option is filled from the button itself,
        // text included, and the contents sub-element excludes the box or circle beside the text.
        case ItemKind::RadioButton: {
            auto* button = static_cast<QAbstractButton*>(widget);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QStyle::SubElement element =
                kind == ItemKind::CheckBox      ? QStyle::SE_CheckBoxContents
                : kind == ItemKind::RadioButton ? QStyle::SE_RadioButtonContents
                                                : QStyle::SE_PushButtonContents;
            return button->style()->subElementRect(element, &option, button);
        }
        // A group box's title room is the label sub-control of the group-box complex control,
        // computed with the box's own title and alignment.
        case ItemKind::GroupBox: {
            auto* box = static_cast<QGroupBox*>(widget);
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.textAlignment = box->alignment();
            return box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                QStyle::SC_GroupBoxLabel, box);
        }
        // Edits, labels and any other kind fall back to the widget's contents rectangle.
        default:
            return widget->contentsRect();
    }
}

// Each captioned item's text must fit whole: its width within TextRoom, its line height within the
// widget, and its ink for labels. Then every character must have a real glyph, and the grabbed
// picture must show ink in each such item.
TEST_F(MainWindow, ShowsEveryCaptionAndLabelWholeWithRealGlyphs) {
    const auto items = ui::MainDialogTemplate().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items without text have nothing to measure and are skipped in both passes below.
        if (items[i].text.empty()) continue;
        const QString text = QString::fromStdU16String(std::u16string(items[i].text));
        SCOPED_TRACE("item " + std::to_string(i + 1) + " \"" + text.toStdString() + "\"");
        QWidget* widget = m_window->ItemWidget(i);
        const QFontMetrics metrics(widget->font());
        const QRect room = TextRoom(widget, framework::KindOf(items[i]));
        EXPECT_LE(metrics.horizontalAdvance(text), room.width());
        EXPECT_LE(metrics.height(), widget->height());
        // For labels, the tight bounding box is also checked, because glyphs from a fallback font
        // may reach beyond the main font's line height.
        if (framework::KindOf(items[i]) == ItemKind::TextLabel) {
            // A label's ink, the CJK fallback's glyphs included, has room
            // in its height.
            const QRect ink = metrics.tightBoundingRect(text);
            EXPECT_LE(ink.height(), widget->height());
        }

        // Every character has a glyph in some installed font: no boxes.
        QTextLayout layout(text, widget->font());
        // One line is laid out so that glyphRuns covers the whole text with the fonts Qt actually
        // picked, fallbacks included.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            // Glyph index 0 is a font's missing-glyph box, so any zero means a character was drawn
            // as a box.
            for (const quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << "a missing glyph";
        }
    }

    // The window as it is drawn: every captioned control has ink in it. The
    // picture is kept for a person to look at.
    const QPixmap pixmap = m_window->grab();
    // grab returns device pixels, so on a scaled screen its size is the window size times the
    // ratio.
    EXPECT_EQ(pixmap.size(), m_window->size() * pixmap.devicePixelRatio());
    const QImage picture = pixmap.toImage();
    const qreal ratio = pixmap.devicePixelRatio();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].text.empty()) continue;
        const QWidget* widget = m_window->ItemWidget(i);
        // The widget's rectangle in window coordinates, scaled by the ratio so it indexes the
        // device-pixel image.
        const QRect area(widget->mapTo(m_window, QPoint(0, 0)) * ratio, widget->size() * ratio);
        std::set<QRgb> colours;
        // Scanning stops as soon as a second colour turns up; a single colour over the whole area
        // means nothing was drawn there.
        for (int y = area.top(); y <= area.bottom() && colours.size() < 2; ++y) {
            for (int x = area.left(); x <= area.right() && colours.size() < 2; ++x)
                colours.insert(picture.pixel(x, y));
        }
        EXPECT_GE(colours.size(), 2u) << "item " << i + 1 << " is drawn blank";
    }
    // The folder is created if it is missing, so saving the PNG does not fail on a fresh build
    // tree.
    const std::filesystem::path folder(TAVO_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(
        pixmap.save(QString::fromStdString((folder / "tavoRelixTester.png").string()), "PNG"));
}

// Focus starts on OK. Each Tab must land on the next stop in template order, and the list ends on
// OK, which shows that the order wraps around.
TEST_F(MainWindow, TabVisitsTheTabStopsInTemplateOrderAndComesBackToOk) {
    const std::vector<int> expected = {id::kCancel,
                                       id::kRefund,
                                       id::kMerchantScanPay,
                                       id::kCustomerScanPay,
                                       id::kOrderQuery,
                                       id::kGetVersion,
                                       id::kOutput,
                                       id::kPaymentCode,
                                       id::kPaymentAmount,
                                       id::kPlatformOrderNo,
                                       id::kOrganizationNo,
                                       id::kMerchantId,
                                       id::kTerminalId,
                                       id::kOperId,
                                       id::kDevKey,
                                       id::kOrderAmount,
                                       id::kOrderTitle,
                                       id::kUserOrderNo,
                                       id::kDiscountComment,
                                       id::kAttachment,
                                       id::kRefundSyncA,
                                       id::kCustomerScanPayA,
                                       id::kOrderQueryA,
                                       id::kGetVersionA,
                                       id::kMerchantScanPaySyncA,
                                       id::kCustomerScanPaySyncA,
                                       id::kOrderQuerySyncA,
                                       id::kMerchantOrderNo,
                                       id::kRevoke,
                                       id::kRevokeA,
                                       id::kRevokeSyncA,
                                       id::kRevokeMerchantOrderNo,
                                       id::kAutoSerialNumber,
                                       id::kOk};
    for (const int next : expected) {
        // ASSERT stops at the first wrong stop, because every later stop would then be off too.
        PressKey(m_window, Qt::Key_Tab);
        ASSERT_EQ(m_window->focusWidget(), m_window->Control(next)) << "expected " << Name(next);
    }
    // The output box is a multi-line edit on the path; Tab moved the focus on instead of inserting
    // a tab character.
    EXPECT_EQ(m_dialog->GetDlgItemText(id::kOutput), u"") << "Tab typed nothing";
}

TEST_F(MainWindow, RadioButtonsExcludeOneAnotherAndNothingElse) {
    // Clicks go through real mouse events, while the checks read the state through the form
    // operations.
    const auto click = [&](int controlId) {
        QTest::mouseClick(m_window->Control(controlId), Qt::LeftButton);
    };
    const auto checked = [&] {
        return m_dialog->GetCheckedRadioButton(id::kFirstPayType, id::kLastPayType);
    };
    click(id::kAliPay);
    EXPECT_EQ(checked(), id::kAliPay);
    EXPECT_EQ(m_dialog->IsDlgButtonChecked(id::kWxPay), 0u);
    EXPECT_EQ(m_dialog->IsDlgButtonChecked(id::kAutoSerialNumber), 1u);
    click(id::kYlPay);
    // Clicking the already checked button leaves it checked.
    click(id::kYlPay);  // a click never clears the checked one
    EXPECT_EQ(checked(), id::kYlPay);
    EXPECT_EQ(m_dialog->IsDlgButtonChecked(id::kAliPay), 0u);
    // The check box is outside the radio range, so toggling it leaves the pay type alone, and
    // clicking radios leaves it alone.
    click(id::kAutoSerialNumber);
    EXPECT_EQ(m_dialog->IsDlgButtonChecked(id::kAutoSerialNumber), 0u);
    EXPECT_EQ(checked(), id::kYlPay);
    // The form may still hold none of the three checked.
    m_dialog->CheckDlgButton(id::kYlPay, 0);
    EXPECT_EQ(checked(), 0);
    // CheckRadioButton checks the given id in the range and clears the others.
    m_dialog->CheckRadioButton(id::kFirstPayType, id::kLastPayType, id::kAliPay);
    EXPECT_EQ(checked(), id::kAliPay);
}

TEST_F(MainWindow, MasksTheSecretsAndWrapsTheMultiLineFields) {
    // PaymentCode and DevKey are shown masked, while PaymentAmount, a single-line field next to
    // them, is not.
    for (const int masked : {id::kPaymentCode, id::kDevKey}) {
        EXPECT_EQ(static_cast<QLineEdit*>(m_window->Control(masked))->echoMode(),
                  QLineEdit::Password)
            << Name(masked);
    }
    EXPECT_EQ(static_cast<QLineEdit*>(m_window->Control(id::kPaymentAmount))->echoMode(),
              QLineEdit::Normal);
    // Each multi-line field is a QPlainTextEdit that wraps at its width and always shows a
    // vertical scroll bar.
    for (const int multiLine :
         {id::kOrderTitle, id::kUserOrderNo, id::kDiscountComment, id::kAttachment, id::kOutput}) {
        auto* edit = qobject_cast<QPlainTextEdit*>(m_window->Control(multiLine));
        ASSERT_NE(edit, nullptr) << Name(multiLine);
        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_FALSE(edit->isReadOnly()) << "the operator may edit every field, the output box too";
    }
}

// One row: a trace name, the control written, the text written, and the text GetDlgItemText must
// return.
struct TextCase {
    const char* name;
    int controlId;
    std::u16string written;
    std::u16string readBack;
};

TEST_F(MainWindow, FormOperationsKeepTextsAsTheControlsHoldThem) {
    using namespace std::string_literals;
    // The s suffix keeps the zero code unit inside the u16string, so that case really writes "ab",
    // zero, "cd" and expects only "ab" back.
    const TextCase cases[] = {
        {"a single-line field keeps tabs, symbols and surrogate pairs", id::kPaymentAmount,
         u"1 2\t€𝄞", u"1 2\t€𝄞"},
        {"a masked field reads back its plain text", id::kDevKey, u"secret key 密钥",
         u"secret key 密钥"},
        {"a multi-line field keeps CR LF", id::kOrderTitle, u"one\r\ntwo\r\n", u"one\r\ntwo\r\n"},
        {"a lone LF or CR in a multi-line field reads back as CR LF", id::kUserOrderNo, u"a\nb\rc",
         u"a\r\nb\r\nc"},
        {"a no-break space stays one", id::kDiscountComment, u"a\u00A0b", u"a\u00A0b"},
        {"text after a zero code unit is dropped", id::kMerchantOrderNo, u"ab\0cd"s, u"ab"},
        {"a very long text has no limit", id::kRevokeMerchantOrderNo, std::u16string(40000, u'7'),
         std::u16string(40000, u'7')},
        {"an empty text", id::kOrganizationNo, u"", u""},
        {"the output box replaces what it held", id::kOutput, u"second", u"second"},
    };
    // Output holds "first" before the cases run, so the last case shows that a write replaces the
    // old text rather than appending to it.
    m_dialog->SetDlgItemText(id::kOutput, u"first");
    // All cases run in order on one dialog, each on a different control.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialog->SetDlgItemText(c.controlId, c.written);
        EXPECT_EQ(m_dialog->GetDlgItemText(c.controlId), c.readBack);
    }
}

TEST_F(MainWindow, AnAnswerReplacesTheOperatorsEditsWithNothingToUndoAndShowsFromItsStart) {
    auto* output = qobject_cast<QPlainTextEdit*>(m_window->Control(id::kOutput));
    ASSERT_NE(output, nullptr);
    std::u16string longAnswer;
    // Sixty lines with CR LF ends, long enough that the box must scroll.
    for (int line = 0; line < 60; ++line) longAnswer += u"   \"member\" : \"交易成功 ok\",\r\n";
    m_dialog->SetDlgItemText(id::kOutput, longAnswer);
    // The operator types, selects and scrolls down in the earlier answer.
    output->setFocus(Qt::TabFocusReason);
    output->moveCursor(QTextCursor::End);
    QTest::keyClicks(output, "typed");
    output->moveCursor(QTextCursor::Up, QTextCursor::KeepAnchor);
    QCoreApplication::processEvents();
    ASSERT_GT(output->verticalScrollBar()->value(), 0);

    // A program write of new text must leave no undo or redo history, an unmodified document, the
    // cursor at 0 with no selection, and the view scrolled to the top.
    m_dialog->SetDlgItemText(id::kOutput, longAnswer + u"next");
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == longAnswer + u"next");
    EXPECT_FALSE(output->document()->isUndoAvailable()) << "the program's text is no edit to undo";
    EXPECT_FALSE(output->document()->isRedoAvailable());
    EXPECT_FALSE(output->document()->isModified());
    EXPECT_EQ(output->textCursor().position(), 0);
    EXPECT_FALSE(output->textCursor().hasSelection());
    EXPECT_EQ(output->verticalScrollBar()->value(), 0);

    // What the operator types next is undone alone.
    QTest::keyClicks(output, "ab");
    // The cursor was left at position 0, so the typed "ab" lands before the answer.
    EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == u"ab" + longAnswer + u"next")
        << "typed at the start";
    // One undo removes only "ab" and gives back the program's text, with nothing more to undo.
    output->undo();
    EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == longAnswer + u"next");
    EXPECT_FALSE(output->document()->isUndoAvailable());
}

using framework::qt::QtMultiLineEdit;
using framework::qt::ToQString;

// A line of length code units, pattern repeated.
std::u16string LineOf(qsizetype length, std::u16string_view pattern) {
    // Appends whole patterns until the line is long enough, then cuts off the excess: length 10
    // with "abc " gives "abc abc ab".
    std::u16string line;
    while (std::cmp_less(line.size(), length)) line += pattern;
    line.resize(static_cast<std::size_t>(length));
    return line;
}

// Returns null if the output control is not a QPlainTextEdit.
QPlainTextEdit* OutputOf(framework::qt::QtDialogWindow* window) {
    return qobject_cast<QPlainTextEdit*>(window->Control(id::kOutput));
}

TEST_F(MainWindow, ALineLongerThanTheLimitIsHeldInPiecesAndReadsBackExactly) {
    const qsizetype limit = QtMultiLineEdit::kLongLine;
    // paragraphs is the block count the document must hold after the write.
    struct Case {
        const char* name;
        std::u16string text;
        int paragraphs;
        // Whether every piece but the line's last ends at a space.
        bool piecesEndAtSpaces;
    };
    // 2 * limit + 5 code units are too many for two pieces, so this line is held in three.
    const std::u16string spaced = LineOf(2 * limit + 5, u"订单 ok ");
    const Case cases[] = {
        {"a line at the limit stays one paragraph", LineOf(limit, u"abc "), 1, false},
        {"a line one over the limit is cut after a space", LineOf(limit + 1, u"abc "), 2, true},
        {"pieces of a longer line are about equal, each within the limit", spaced, 3, true},
        {"a line without spaces is cut anywhere but inside a surrogate pair",
         LineOf(3 * limit + 7, u"x𝄞"), 4, false},
        {"short lines around a long one keep their breaks, CR and LF alone too",
         u"{\r\n" + spaced + u"\r\n\"a\"\r\"b\"\n}\r\n", 8, false},
    };
    auto* output = OutputOf(m_window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor is first moved to the end of the previous case's text, so resetting it to 0
        // is really tested.
        output->moveCursor(QTextCursor::End);  // in the previous case's text
        QCoreApplication::processEvents();
        m_dialog->SetDlgItemText(id::kOutput, c.text);
        QCoreApplication::processEvents();
        // Reading back joins the pieces without breaks, and WithCrLf turns the last case's lone CR
        // and LF into CR LF.
        EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == WithCrLf(c.text));
        EXPECT_EQ(output->verticalScrollBar()->value(), 0);
        const QTextDocument& document = *output->document();
        // The last case gives 8: "{", the three pieces of the spaced line, "\"a\"", "\"b\"", "}",
        // and the empty paragraph after the final CR LF.
        EXPECT_EQ(document.blockCount(), c.paragraphs);
        EXPECT_FALSE(document.isUndoAvailable()) << "the program's text is no edit to undo";
        EXPECT_FALSE(document.isModified());
        EXPECT_EQ(output->textCursor().position(), 0);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            EXPECT_LE(text.size(), limit) << "paragraph " << block.blockNumber();
            // 0xDD1E is the low half of the surrogate pair for 𝄞 (0xD834 0xDD1E), so a piece that
            // starts with it would have split a pair.
            EXPECT_FALSE(text.startsWith(QChar(0xDD1E))) << "never inside a surrogate pair";
            // The final block is exempt, since it ends the line and not at a cut.
            if (c.piecesEndAtSpaces && block.next().isValid()) {
                EXPECT_TRUE(text.endsWith(QLatin1Char(' '))) << "paragraph " << block.blockNumber();
            }
        }
        // For the three-piece line, the first piece must be longer than a third of the line less
        // 300 code units, so the pieces come out close to equal rather than as two full pieces and
        // a short one.
        if (c.paragraphs == 3) {
            EXPECT_GT(document.begin().text().size(), (2 * limit + 5) / 3 - 300);
        }
    }
}

TEST_F(MainWindow, CopyingFromALongLineGivesItsTextWithoutTheSoftBreaks) {
    const std::u16string line = LineOf(2 * QtMultiLineEdit::kLongLine + 10, u"交易 ok ");
    const std::u16string text = u"first\r\n" + line + u"\r\nlast";
    m_dialog->SetDlgItemText(id::kOutput, text);
    auto* output = OutputOf(m_window);
    // Five blocks: "first", the line's three pieces, and "last".
    ASSERT_EQ(output->document()->blockCount(), 5) << "the long line is held in three pieces";
    output->setFocus(Qt::TabFocusReason);

    // Across the first soft break, from the middle of one piece to the next.
    const int softBreak = output->document()->findBlockByNumber(2).position() - 1;
    QTextCursor cursor = output->textCursor();
    // From 20 positions before the soft break to 21 after it, the selection spans 41 document
    // positions, one of them the break, so it covers 40 characters of the line.
    cursor.setPosition(softBreak - 20);
    cursor.setPosition(softBreak + 21, QTextCursor::KeepAnchor);
    output->setTextCursor(cursor);
    PressKey(m_window, Qt::Key_C, Qt::ControlModifier);
    const int lineStart = output->document()->findBlockByNumber(1).position();
    // Offsets inside block 1 equal indexes into line, because block 1 starts at index 0 of line.
    const auto inLine = static_cast<std::size_t>(softBreak - 20 - lineStart);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ToQString(line.substr(inLine, 40)));

    // Everything, pasted back in place of everything: the text is unchanged.
    PressKey(m_window, Qt::Key_A, Qt::ControlModifier);
    PressKey(m_window, Qt::Key_C, Qt::ControlModifier);
    // Plain text has LF between real lines and nothing at soft breaks, so the copy is the line
    // whole.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ToQString(u"first\n" + line + u"\nlast"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(),
              QStringList{QStringLiteral("text/plain")})
        << "no rich text, where each piece would be a paragraph";
    // Pasting over the whole selection must give back the same text, read with CR LF.
    PressKey(m_window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == text);
}

// The output box holding one long line in three pieces, and the text the
// operator's edits must give.
class MainWindowLongLine : public MainWindowFixture {
  protected:
    // Each test starts with the compact line in the output box, held as exactly three pieces, and
    // the focus in the box.
    void SetUp() override {
        MainWindowFixture::SetUp();
        m_output = OutputOf(m_window);
        m_dialog->SetDlgItemText(id::kOutput, m_line);
        ASSERT_EQ(m_output->document()->blockCount(), 3);
        m_output->setFocus(Qt::TabFocusReason);
    }
    // Where the cursor goes: a piece and a place in it.
    [[nodiscard]] int At(int piece, int offset) const {
        // A document position: the start of the block plus the offset.
        return m_output->document()->findBlockByNumber(piece).position() + offset;
    }
    // The same place in the text.
    [[nodiscard]] std::size_t IndexOf(int piece, int offset) const {
        // Each earlier piece adds one separator to document positions that the text lacks, so the
        // piece number is subtracted: At(1, 0) is piece 0's length plus 1, and IndexOf(1, 0) is
        // piece 0's length.
        return static_cast<std::size_t>(At(piece, offset) - piece);
    }
    [[nodiscard]] int PieceLength(int piece) const {
        // length() counts the block's separator as well, so one is subtracted.
        return m_output->document()->findBlockByNumber(piece).length() - 1;
    }
    // The anchor is set first and the position is then extended with KeepAnchor; equal values only
    // place the cursor.
    void Select(int anchor, int position) const {
        QTextCursor cursor = m_output->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_output->setTextCursor(cursor);
    }

    // Compact JSON has no spaces: the pieces are cut anywhere.
    const std::u16string m_line =
        LineOf(2 * QtMultiLineEdit::kLongLine + 10, u"{\"orderNo\":\"2017\",\"ok\":1}");
    QPlainTextEdit* m_output = nullptr;
};

TEST_F(MainWindowLongLine, EditsAcrossTheSoftBreaksKeepTheTextAsTypedThroughUndoAndRedo) {
    struct Case {
        const char* name;
        // Places the cursor and edits, as the operator does.
        std::function<void()> edit;
        std::u16string expected;
    };
    // The text index of the first soft break, which equals piece 0's length.
    const std::size_t first = IndexOf(1, 0);  // where the first soft break is in the text
    // Returns a copy of m_line with removed code units at index replaced by added, giving each
    // case's expected text.
    const auto with = [this](std::size_t index, std::size_t removed, std::u16string_view added) {
        return std::u16string(m_line).replace(index, removed, added);
    };
    // The window swallows Enter from the keyboard; the edit itself still
    // takes one, as from an input method or a key sent straight to it.
    const auto enter = [this] { QTest::keyClick(m_output, Qt::Key_Return); };
    // From either side of a soft break, Enter puts the line break at the same text index, first.
    const Case cases[] = {
        {"Enter inside a piece",
         [&] {
             Select(At(1, 5), At(1, 5));
             enter();
         },
         with(first + 5, 0, u"\r\n")},
        {"Enter just after a soft break",
         [&] {
             Select(At(1, 0), At(1, 0));
             enter();
         },
         with(first, 0, u"\r\n")},
        {"Enter just before a soft break",
         [&] {
             // The end of piece 0 and the start of piece 1 are different document positions but
             // the same text index.
             Select(At(0, PieceLength(0)), At(0, PieceLength(0)));
             enter();
         },
         with(first, 0, u"\r\n")},
        {"Backspace just after a soft break takes the character before it",
         [&] {
             Select(At(1, 0), At(1, 0));
             // Backspace at the start of piece 1 removes m_line[first - 1], the last character of
             // piece 0.
             PressKey(m_window, Qt::Key_Backspace);
         },
         with(first - 1, 1, u"")},
        {"Delete just before a soft break takes the character after it",
         [&] {
             Select(At(0, PieceLength(0)), At(0, PieceLength(0)));
             PressKey(m_window, Qt::Key_Delete);
         },
         with(first, 1, u"")},
        {"a selection across a soft break, deleted",
         [&] {
             // Three characters on each side of the break: six removed, starting at first - 3.
             Select(At(0, PieceLength(0) - 3), At(1, 3));
             PressKey(m_window, Qt::Key_Delete);
         },
         with(first - 3, 6, u"")},
        {"a line break pasted at a soft break",
         [&] {
             // The pasted LF reads back as CR LF.
             QGuiApplication::clipboard()->setText(QStringLiteral("p\nq"));
             Select(At(1, 0), At(1, 0));
             PressKey(m_window, Qt::Key_V, Qt::ControlModifier);
         },
         with(first, 0, u"p\r\nq")},
        {"a piece emptied, then typed in with a line break",
         [&] {
             // Deleting all of piece 1 leaves an empty block, so the expected text replaces piece
             // 1's IndexOf(2, 0) - first code units with "x\r\ny".
             Select(At(1, 0), At(1, PieceLength(1)));
             PressKey(m_window, Qt::Key_Delete);
             QTest::keyClicks(m_output, "x");
             enter();
             QTest::keyClicks(m_output, "y");
         },
         with(first, IndexOf(2, 0) - first, u"x\r\ny")},
        {"a piece emptied, then a selection ending in it typed over, with a line break",
         [&] {
             Select(At(1, 0), At(1, PieceLength(1)));
             PressKey(m_window, Qt::Key_Delete);
             // The new selection runs from two characters before the end of piece 0 into the
             // emptied piece, so typing over it also removes those two characters.
             Select(At(0, PieceLength(0) - 2), At(1, 0));
             QTest::keyClicks(m_output, "z");
             enter();
             QTest::keyClicks(m_output, "w");
         },
         with(first - 2, IndexOf(2, 0) - first + 2, u"z\r\nw")},
    };
    QTextDocument& document = *m_output->document();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == c.expected);
        // Step by step: the edits only add line breaks, so no undo adds one,
        // as one would that brought a soft break back as a line break.
        const auto lineBreaks = [this] {
            const std::u16string text = m_dialog->GetDlgItemText(id::kOutput);
            std::size_t count = 0;
            for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
                 at = text.find(u"\r\n", at + 1))
                ++count;
            return count;
        };
        // Undoing one step at a time, no step may add a line break; the count is refreshed after
        // each step.
        for (std::size_t before = lineBreaks(); document.isUndoAvailable();) {
            document.undo();
            EXPECT_LE(lineBreaks(), before);
            before = lineBreaks();
        }
        // After every undo, the text is m_line again; after every redo, it is the edited text.
        EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == m_line) << "undone";
        while (document.isRedoAvailable()) document.redo();
        EXPECT_TRUE(m_dialog->GetDlgItemText(id::kOutput) == c.expected) << "redone";
        while (document.isUndoAvailable()) document.undo();
        // Undoing again must restore the original three pieces, so the next case starts from the
        // same layout.
        EXPECT_EQ(document.blockCount(), 3) << "the soft breaks are back";
    }
}

TEST_F(MainWindow, NarrowTextAndUnknownIdsBehaveAsOnTheMemoryForm) {
    // The narrow writes take WideToNarrow's bytes, so the Chinese text read back must match the
    // text before conversion.
    m_dialog->SetDlgItemTextA(id::kOutput, "plain ASCII {}");
    EXPECT_EQ(m_dialog->GetDlgItemText(id::kOutput), u"plain ASCII {}");
    m_dialog->SetDlgItemTextA(id::kOutput, text::WideToNarrow(u"订单 parse"));
    EXPECT_EQ(m_dialog->GetDlgItemText(id::kOutput), u"订单 parse");

    // Ids outside the form: writes and checks are ignored, reads give empty text and unchecked.
    for (const int unknown : {0, -1, 999, 1035, 4096}) {
        m_dialog->SetDlgItemText(unknown, u"nowhere");
        m_dialog->CheckDlgButton(unknown, 1);
        EXPECT_EQ(m_dialog->GetDlgItemText(unknown), u"") << Name(unknown);
        EXPECT_EQ(m_dialog->IsDlgButtonChecked(unknown), 0u) << Name(unknown);
    }
    // An edit field ignores a check and stays at 0.
    m_dialog->CheckDlgButton(id::kPaymentAmount, 1);
    EXPECT_EQ(m_dialog->IsDlgButtonChecked(id::kPaymentAmount), 0u) << "a field has no check state";
}

// Every field's text and every button's state, to see that nothing changed.
std::vector<std::u16string> Snapshot(const ui::CtavoRelixTesterDlg& dialog) {
    // One string per form control, text then "|" then the check state: an unchecked "abc" gives
    // "abc|0".
    std::vector<std::u16string> state;
    for (const form::ControlInfo& control : form::FormControls()) {
        state.push_back(dialog.GetDlgItemText(control.id) + u"|" +
                        (dialog.IsDlgButtonChecked(control.id) ? u"1" : u"0"));
    }
    return state;
}

TEST_F(MainWindow, SwallowsEnterAndEscWhereverTheFocusIs) {
    struct FocusCase {
        const char* name;
        int controlId;
    };
    const FocusCase cases[] = {
        {"a single-line field", id::kPaymentAmount},
        {"a multi-line field", id::kOrderTitle},
        {"the output box", id::kOutput},
        {"a command button", id::kMerchantScanPay},
        {"the default OK button", id::kOk},
        {"the check box", id::kAutoSerialNumber},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = m_window->Control(c.controlId);
        control->setFocus(Qt::TabFocusReason);
        // Multi-line edits get the cursor at the end, where a typed line break would change the
        // snapshot.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) edit->moveCursor(QTextCursor::End);
        const auto before = Snapshot(*m_dialog);
        // Return and the keypad's Enter are both tried, then Escape.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            PressKey(m_window, key);
        EXPECT_EQ(Snapshot(*m_dialog), before) << "no line break typed, no command run";
        EXPECT_TRUE(m_window->isVisible());
        // Result stays empty while the dialog has not ended.
        EXPECT_FALSE(m_window->Result().has_value()) << "the dialog did not end";
        EXPECT_EQ(m_window->focusWidget(), control);
    }
}

TEST_F(MainWindow, SpaceOnAFocusedButtonClicksIt) {
    CannedAnswer("getVersion", u"{\"version\":\"9.8.7\"}");
    m_window->Control(id::kGetVersion)->setFocus(Qt::TabFocusReason);
    // The key goes to the window while the focus is on GetVersion, and Space runs that button's
    // command.
    PressKey(m_window, Qt::Key_Space);
    EXPECT_EQ(m_dialog->GetDlgItemText(id::kOutput), u"{\r\n   \"version\" : \"9.8.7\"\r\n}\r\n");
}

TEST_F(MainWindow, EveryCommandButtonShowsItsAnswerAndTheSerialNumber) {
    // The same command on the in-memory form, same library and clock, is
    // what the window must show.
    form::MemoryForm memory;
    form::InitialiseForm(memory, kInitialTexts);
    operations::TesterCommands reference(memory, Library().library(), m_clock);
    // The expected serial number ends with the clock reading's two values, 1505721600 and 45, as
    // text.
    const std::u16string serialNumber =
        u"950072682"
        u"1505721600"
        u"45";

    // Each command gets a canned answer naming it and carrying Chinese text, so the output shows
    // which entry answered and that wide text got through.
    for (const operations::CommandInfo& command : operations::CommandTable()) {
        SCOPED_TRACE(std::string(command.caption));
        const std::u16string caption = *text::Utf8ToUtf16(command.caption);
        CannedAnswer(command.caption, u"{\n   \"entry\" : \"" + caption +
                                          u"\",\n   \"resultMsg\" : \"交易成功\"\n}\n");
        // MerchantOrderNo is cleared on both forms, so it holds a serial number afterwards only if
        // this command wrote one.
        m_dialog->SetDlgItemText(id::kMerchantOrderNo, u"");
        memory.SetDlgItemText(id::kMerchantOrderNo, u"");

        // The window runs the command through a real click, and the reference runs the same
        // command directly on the memory form.
        QTest::mouseClick(m_window->Control(command.buttonId), Qt::LeftButton);
        (reference.*(command.run))();

        const std::u16string shown = m_dialog->GetDlgItemText(id::kOutput);
        EXPECT_NE(shown.find(caption), std::u16string::npos) << text::Utf16ToUtf8(shown);
        EXPECT_NE(shown.find(u"交易成功"), std::u16string::npos);
        EXPECT_EQ(shown, WithCrLf(memory.GetDlgItemText(id::kOutput)));
        // Only commands whose entry takes a Request argument write the serial number; the others
        // leave the field empty.
        const bool sendsRequest =
            paylib::InfoOf(command.entry).argument == paylib::Argument::Request;
        EXPECT_EQ(m_dialog->GetDlgItemText(id::kMerchantOrderNo),
                  sendsRequest ? serialNumber : u"");
    }
    // The reference form never showed a message box, so every command ran through to its answer.
    EXPECT_TRUE(memory.messageBoxes().empty());
}

TEST_F(MainWindow, ShowsAModalWarningCaptionedWithTheProgramsName) {
    // With WxPay unchecked, no pay type is checked, and the click on MerchantScanPay must then
    // bring up the warning.
    m_dialog->CheckDlgButton(id::kWxPay, 0);
    bool shown = false;
    // WhenShown waits for a modal widget other than the main window, then runs the checks on it
    // and closes it with Enter.
    WhenShown([&] { return ModalOtherThan(m_window); },
              [&](QWidget* widget) {
                  shown = true;
                  auto* box = qobject_cast<QMessageBox*>(widget);
                  EXPECT_NE(box, nullptr);
                  if (box != nullptr) {
                      EXPECT_EQ(box->text(), QStringLiteral("pay type not supported."));
                      EXPECT_EQ(box->icon(), QMessageBox::Warning);
                      // The caption is the running executable's file name.
                      EXPECT_EQ(box->windowTitle(),
                                QFileInfo(QCoreApplication::applicationFilePath()).fileName());
                      EXPECT_EQ(box->parentWidget(), m_window);
                      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                  }
                  PressKey(widget, Qt::Key_Return);  // message boxes take Enter as usual
              },
              "the message box");
    QTest::mouseClick(m_window->Control(id::kMerchantScanPay), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(m_window->isVisible());
}

// Three sizes in turn: larger, a small 320 by 240, and the original. Every control must keep the
// geometry it had at the start.
TEST_F(MainWindow, ResizingMovesAndStretchesNoControl) {
    std::vector<QRect> before;
    for (std::size_t i = 0; i < ui::MainDialogTemplate().items.size(); ++i)
        before.push_back(m_window->ItemWidget(i)->geometry());
    for (const QSize size :
         {m_window->size() + QSize(300, 200), QSize(320, 240), m_window->size()}) {
        m_window->resize(size);
        QApplication::processEvents();
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(m_window->ItemWidget(i)->geometry(), before[i])
                << "item " << i + 1 << " at " << size.width();
        }
    }
}

// A window manager that maximises every window with a sizing border: the
// window goes back to its own size, since it has no maximise box.
TEST_F(MainWindow, AMaximiseFromOutsideIsUndoneAndKeepsTheSize) {
    const QSize before = m_window->size();
    m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
    // The window goes back once the change has been delivered.
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
    EXPECT_FALSE(m_window->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(m_window->size(), before);
    EXPECT_TRUE(m_window->isVisible());
}

// Closing, on a dialog run modally as the application runs it.
TEST(MainWindowModal, EndsOnOkCancelTheCloseBoxAndAltF4AndOnNothingElse) {
    // One way of closing, and the value DoModal must return for it.
    struct CloseCase {
        const char* name;
        std::function<void(framework::qt::QtDialogWindow*)> close;
        framework::INT_PTR result;
    };
    const CloseCase cases[] = {
        {"OK", [](auto* window) { QTest::mouseClick(window->Control(id::kOk), Qt::LeftButton); },
         framework::IDOK},
        {"Cancel",
         [](auto* window) { QTest::mouseClick(window->Control(id::kCancel), Qt::LeftButton); },
         framework::IDCANCEL},
        {"the close box", [](auto* window) { window->close(); }, framework::IDCANCEL},
        {"Alt+F4", [](auto* window) { PressKey(window, Qt::Key_F4, Qt::AltModifier); },
         framework::IDCANCEL},
        {"Space on Cancel after Enter and Esc",
         [](auto* window) {
             // Enter and Esc are swallowed first, and the window stays open; Space on the focused
             // Cancel then ends it.
             PressKey(window, Qt::Key_Return);
             PressKey(window, Qt::Key_Escape);
             EXPECT_TRUE(window->isVisible());
             window->Control(id::kCancel)->setFocus(Qt::TabFocusReason);
             PressKey(window, Qt::Key_Space);
         },
         framework::IDCANCEL},
    };
    // The library is loaded here for this test alone, because the test has no fixture.
    startup::LoadedPaymentLibrary library(std::filesystem::path(TAVO_BIN_DIR) / "libtavoRelix.so");
    request::FixedClock clock(kClockReading);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own dialog, since the earlier one ended with its window destroyed.
        ui::CtavoRelixTesterDlg dialog(library.library(), clock, kInitialTexts);
        // Waits until the dialog has a window and that window is visible, then closes it in the
        // case's way while DoModal is running.
        WhenShown(
            [&] {
                return dialog.GetSafeHwnd() != nullptr && WindowOf(dialog)->isVisible()
                           ? WindowOf(dialog)
                           : nullptr;
            },
            [&](QWidget*) { c.close(WindowOf(dialog)); }, "the main window");
        // DoModal returns only after the window has closed, giving IDOK for OK and IDCANCEL for
        // every other way.
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the window is destroyed";
    }
}

}  // namespace
}  // namespace tavo::ui_test
