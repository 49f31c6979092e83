// The multi-line edit: long lines held as paragraphs joined by soft breaks.
#include "QtMultiLineEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace tavo::framework::qt {

namespace {

// A soft break is a paragraph separator whose character format carries this
// property. The mark belongs to the separator itself, not to a block: Qt
// deletes it with the separator when Backspace or Delete joins two
// paragraphs, keeps it in the undo history and restores it on undo and redo,
// and gives the separator that Enter or a pasted line break inserts the
// format of the character before the cursor, an unmarked one. A block's
// user state is lost on undo, and Enter copies a block format to the new
// paragraph.
constexpr int kSoftBreakProperty = QTextFormat::UserProperty + 0x5B;

bool FollowsSoftBreak(const QTextBlock& block) {
    return block.isValid() && block.position() > 0 &&
           block.charFormat().hasProperty(kSoftBreakProperty);
}

// The edit control's line break is CR LF; a document's is a paragraph break.
// One pass into a string of the final size: an answer runs to megabytes.
QString ToDocumentText(std::u16string_view text) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit != u'\r') {
            *out++ = QChar(unit);
            continue;
        }
        *out++ = QLatin1Char('\n');
        if (index + 1 < text.size() && text[index + 1] == u'\n') ++index;
    }
    result.truncate(out - result.constData());
    return result;
}

// Where a soft break goes near limit: after a space close before it, or
// else at the limit itself, moved back off the middle of a surrogate pair.
qsizetype BreakBefore(const QString& text, qsizetype lineStart, qsizetype limit) {
    const qsizetype reach = std::max(lineStart + 1, limit - QtMultiLineEdit::kSpaceReach);
    for (qsizetype at = limit; at > reach; --at) {
        if (text[at - 1] == QLatin1Char(' ')) return at;
    }
    return text[limit - 1].isHighSurrogate() && text[limit].isLowSurrogate() ? limit - 1 : limit;
}

// The positions, in text, before which a soft break goes: a line longer than
// kLongLine is cut into as few pieces of about the same length as keep each
// piece within it.
std::vector<qsizetype> SoftBreaksOf(const QString& text) {
    std::vector<qsizetype> breaks;
    if (text.size() <= QtMultiLineEdit::kLongLine) return breaks;
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        for (qsizetype start = lineStart; lineEnd - start > QtMultiLineEdit::kLongLine;) {
            const qsizetype pieces =
                (lineEnd - start + QtMultiLineEdit::kLongLine - 1) / QtMultiLineEdit::kLongLine;
            start = BreakBefore(text, start, start + (lineEnd - start) / pieces);
            breaks.push_back(start);
        }
        lineStart = lineEnd + 1;
    }
    return breaks;
}

// The positions of the document's soft breaks from first to last, as
// positions in its raw text, within [from, to).
std::vector<qsizetype> SoftBreaksIn(const QTextDocument& document, qsizetype from, qsizetype to) {
    std::vector<qsizetype> breaks;
    for (QTextBlock block = document.findBlock(static_cast<int>(from)).next();
         block.isValid() && block.position() - 1 < to; block = block.next()) {
        if (FollowsSoftBreak(block)) breaks.push_back(block.position() - 1);
    }
    return breaks;
}

}  // namespace

QtMultiLineEdit::QtMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {}

// What QPlainTextEdit::setPlainText does, without its second pass over the
// whole document to give every character the cursor's format: plain text
// has only the one format. The history is cleared (the program's text is no
// edit to undo).
void QtMultiLineEdit::SetText(std::u16string_view text) {
    const QString documentText = ToDocumentText(text);
    const std::vector<qsizetype> softBreaks = SoftBreaksOf(documentText);
    m_softBreaks = !softBreaks.empty();
    QTextDocument& document = *this->document();
    if (m_softBreaks) {
        FillWithSoftBreaks(documentText, softBreaks);
    } else {
        document.setPlainText(documentText);
    }
    document.setModified(false);
    setTextCursor(QTextCursor(&document));
}

void QtMultiLineEdit::FillWithSoftBreaks(const QString& text,
                                         const std::vector<qsizetype>& softBreaks) {
    QTextDocument& document = *this->document();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    const QTextBlockFormat blockFormat = cursor.blockFormat();
    const QTextCharFormat plain = cursor.charFormat();
    QTextCharFormat soft = plain;
    soft.setProperty(kSoftBreakProperty, true);
    // One edit: the layout hears of one change and forgets every paragraph's
    // lines at once, where a change to one paragraph alone would lay it out.
    cursor.beginEditBlock();
    qsizetype start = 0;
    for (const qsizetype softBreak : softBreaks) {
        // The text's format is given: the cursor's own, after a soft break,
        // would be the break's.
        cursor.insertText(text.mid(start, softBreak - start), plain);
        cursor.insertBlock(blockFormat, soft);
        start = softBreak;
    }
    cursor.insertText(text.mid(start), plain);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(true);
}

// The raw text keeps every character as it is (plain text would turn a
// no-break space into a space); only paragraph breaks become CR LF, in one
// pass into a string of the final size.
std::u16string QtMultiLineEdit::Text() const {
    const QString text = document()->toRawText();
    const std::vector<qsizetype> softBreaks =
        m_softBreaks ? SoftBreaksIn(*document(), 0, text.size()) : std::vector<qsizetype>{};
    const auto breaks = static_cast<std::size_t>(text.count(QChar(QChar::ParagraphSeparator)));
    std::u16string result;
    result.reserve(static_cast<std::size_t>(text.size()) + breaks - softBreaks.size());
    auto nextSoft = softBreaks.begin();
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        if (character != QChar(QChar::ParagraphSeparator)) {
            result += static_cast<char16_t>(character.unicode());
        } else if (nextSoft != softBreaks.end() && *nextSoft == index) {
            ++nextSoft;
        } else {
            result += u"\r\n";
        }
    }
    return result;
}

// A copy or a drag takes the plain text of the selection as Qt's own would,
// without the soft breaks. It offers no rich text, where every soft break
// would be a paragraph.
QMimeData* QtMultiLineEdit::createMimeDataFromSelection() const {
    if (!m_softBreaks) return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const QString selected = cursor.selectedText();
    const std::vector<qsizetype> softBreaks =
        SoftBreaksIn(*document(), start, cursor.selectionEnd());
    QString text;
    text.reserve(selected.size());
    auto nextSoft = softBreaks.begin();
    for (qsizetype index = 0; index < selected.size(); ++index) {
        const QChar character = selected[index];
        if (nextSoft != softBreaks.end() && *nextSoft == start + index) {
            ++nextSoft;
        } else if (character == QChar(QChar::ParagraphSeparator) ||
                   character == QChar(QChar::LineSeparator)) {
            text += QLatin1Char('\n');
        } else if (character == QChar(QChar::Nbsp)) {
            text += QLatin1Char(' ');
        } else {
            text += character;
        }
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void QtMultiLineEdit::keyPressEvent(QKeyEvent* event) {
    if (m_softBreaks) {
        StepOverSoftBreak(*event);
        const bool typesText = !event->text().isEmpty() &&
                               (event->text().front().isPrint() || event->text().front() == u'\t');
        if (typesText || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            DropSoftBreakFormat();
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QtMultiLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (m_softBreaks) DropSoftBreakFormat();
    QPlainTextEdit::inputMethodEvent(event);
}

// Pasting and dropping.
void QtMultiLineEdit::insertFromMimeData(const QMimeData* source) {
    if (m_softBreaks) DropSoftBreakFormat();
    QPlainTextEdit::insertFromMimeData(source);
}

// Backspace and Delete take the character on the far side of a soft break,
// as the operator sees it; the break, which is no character of the text,
// stays.
void QtMultiLineEdit::StepOverSoftBreak(const QKeyEvent& event) {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return;
    const int start = cursor.position();
    if (event.key() == Qt::Key_Backspace && (event.modifiers() & ~Qt::ShiftModifier) == 0) {
        while (cursor.atBlockStart() && FollowsSoftBreak(cursor.block()))
            cursor.setPosition(cursor.position() - 1);
    } else if (event.matches(QKeySequence::Delete)) {
        while (cursor.atBlockEnd() && FollowsSoftBreak(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1);
    }
    if (cursor.position() != start) setTextCursor(cursor);
}

// In a paragraph left empty after a soft break, Qt would give what is typed
// there the break's format, and a line break typed after it would be taken
// for a soft one: what is typed takes a format without the mark.
void QtMultiLineEdit::DropSoftBreakFormat() {
    QTextCursor cursor = textCursor();
    if (!cursor.charFormat().hasProperty(kSoftBreakProperty)) return;
    // With a selection, what is typed takes the format the cursor has once
    // the selection is gone.
    if (cursor.hasSelection()) cursor.removeSelectedText();
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(kSoftBreakProperty);
    cursor.setCharFormat(format);
    setTextCursor(cursor);
}

}  // namespace tavo::framework::qt
