#pragma once
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

class QWidget;

// Keeps one window's placement in its section of "./form.ini" (a path taken
// relative to the current directory each time the file is read or written).
// The placement is restored each time the window is shown and saved when it
// closes (is hidden) and when this object goes, which a window holding it as
// a member arranges for its destruction:
//
//   class TfrmEnocell : public QDialog { ... FormPlacement FormStorage{this, "SCHEDA"}; };
//
// Keys of a section: "FormVersion" (0), "Flags", "ShowCmd", "PixelsPerInch",
// "MinMaxPos" (minimised x, y, maximised x, y) and "NormPos" (the normal
// rectangle: left, top, right, bottom), the last two as "%d,%d,%d,%d". A
// stored placement is applied only when its FormVersion is not below 0 and
// its rectangle lies at least partly on a screen. Values written without
// quotes (as other programs write them) are read too.
class FormPlacement : public QObject {
public:
    FormPlacement(QWidget* window, QString section, QString iniPath = QStringLiteral("./form.ini"));
    ~FormPlacement() override;

    // Applies the stored placement; false when there is none to apply.
    bool restore();
    void save();

    // Further keys of the window's own in its section, such as a grid's
    // column layout.
    QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
    void setValue(const QString& key, const QVariant& value);

    static constexpr int kVersion = 0;
    // The stored form of the four-number keys, and its reading (false when
    // the stored value is not four integers).
    static QString fourNumbers(int a, int b, int c, int d);
    static bool parseFourNumbers(const QVariant& stored, int out[4]);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool iniUsable() const;

    QWidget* m_window;
    QString m_section;
    QString m_iniPath;
    bool m_shown = false;
};

// Moves a window to the middle of the screen it is on (the primary one while
// it has none yet), for windows whose place the layout file does not keep.
void centreOnScreen(QWidget* window);
