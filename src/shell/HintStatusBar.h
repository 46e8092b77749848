#pragma once
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

// The main window's status bar: two panels of 400 pixels (narrower when the
// window is), the first showing the hint of the control under the mouse in
// any of the program's windows, the second the owner's name.
class HintStatusBar : public QStatusBar {
public:
    explicit HintStatusBar(QWidget* parent = nullptr);

    QLabel* hintPanel() const { return m_hint; }
    QLabel* ownerPanel() const { return m_owner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHintOf(QWidget* widget);

    QPointer<QWidget> m_source; // whose hint is shown
    QLabel* m_hint;
    QLabel* m_owner;
};
