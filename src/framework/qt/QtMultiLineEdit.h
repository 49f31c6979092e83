// The multi-line edit control of the Qt back end: a plain text edit that
// holds a very long line as several paragraphs joined by soft breaks, so that
// showing it lays out only the part in view, and gives its text back as set.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::framework::qt {

class QtMultiLineEdit final : public QPlainTextEdit {
  public:
    // Qt lays a paragraph out whole, when it first shows and again at every
    // key typed in it: a line longer than this is held as paragraphs of at
    // most this many characters, each of which shows as one extra break in
    // the wrapped line. Measured on the 16 MiB answer of bench/: 16 Ki keep a
    // key typed in the line to some 17 ms and the first paint within a
    // fifth of a second; 64 Ki take 70 ms a key and twice that to show.
    static constexpr qsizetype kLongLine = 16384;
    // A soft break goes after a space found this close before the limit.
    static constexpr qsizetype kSpaceReach = 256;

    explicit QtMultiLineEdit(QWidget* parent);

    // Replaces the text, CR LF, CR or LF being line breaks. Nothing is left to
    // undo, the cursor and the view go back to the start, and the document
    // counts as unmodified.
    void SetText(std::u16string_view text);
    // The text as set and edited since: CR LF at each line break, nothing at
    // a soft break.
    [[nodiscard]] std::u16string Text() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;

  private:
    void FillWithSoftBreaks(const QString& text, const std::vector<qsizetype>& softBreaks);
    void StepOverSoftBreak(const QKeyEvent& event);
    void DropSoftBreakFormat();

    // Whether the document was filled with soft breaks; until it is, the
    // edit is Qt's own in every way.
    bool m_softBreaks = false;
};

}  // namespace tavo::framework::qt
