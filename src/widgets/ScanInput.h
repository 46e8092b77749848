#pragma once
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Tells a bar code scanner from a person at the keyboard. A scanner that
// acts as a keyboard types a whole code within milliseconds and ends it
// with Enter; a person types a key every tenth of a second or slower. When
// Enter ends a burst of at least kShortest characters, each 1 to kGapMs
// milliseconds after the one before, on a widget this watches, the characters the burst
// typed into a line edit are taken out again and scanned() is emitted in
// place of the Enter. The time of a key is the window system's, or the
// clock's when the event carries none.
class ScanInput : public QObject {
    Q_OBJECT
public:
    static constexpr int kGapMs = 40;
    static constexpr int kShortest = 3;

    explicit ScanInput(QObject* parent);
    void watch(QWidget* widget);

signals:
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the key ends a scan (and was taken).
    bool keyPressed(QWidget* target, QKeyEvent* key);
    qint64 timeOf(const QKeyEvent* key) const;
    void forget();

    QString m_burst;
    qint64 m_last = 0;          // ms
    QPointer<QLineEdit> m_edit; // where the burst went, with what it held before
    QString m_before;
    int m_cursorBefore = 0;
};
