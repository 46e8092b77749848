/*
 * Stores a window's normal rectangle and its maximised or minimised state in an ini section and
 * applies them again. An event filter on the window drives this: Show leads to restore(), Hide to
 * save(), and the destructor saves a window that is still visible. Each access checks that the
 * file is usable and opens its own QSettings, so no settings object is held between calls. value()
 * and setValue() share the section, so their keys must not clash with the placement's own.
 */
#include "widgets/FormPlacement.h"

#include "core/FileNames.h"
#include "core/RegularFile.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QWidget>

namespace {

// The window-placement values of the file's Windows origin.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kRestoreToMaximized = 2; // a flag: minimised from the maximised state

bool onSomeScreen(const QRect& r)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(r))
            return true;
    return false;
}

}

// The window is kept as a plain pointer that the destructor still uses, so it must outlive this
// object, as it does when it holds it as a member.
FormPlacement::FormPlacement(QWidget* window, QString section, QString iniPath)
    : m_window(window), m_section(std::move(section)), m_iniPath(std::move(iniPath))
{
    m_window->installEventFilter(this);
}

FormPlacement::~FormPlacement()
{
    // A window destroyed while on screen still leaves its placement.
    if (m_shown && m_window->isVisible())
        save();
}

QString FormPlacement::fourNumbers(int a, int b, int c, int d) { return QString::asprintf("%d,%d,%d,%d", a, b, c, d); }

// A missing key gives an empty text, which splits into one part and fails. On failure `out` may be
// partly filled: "1,2,x,4" has already set the first two numbers.
bool FormPlacement::parseFourNumbers(const QVariant& stored, int out[4])
{
    // Unquoted "1,2,3,4" reads back as a list of four; quoted as one text.
    const QStringList parts = stored.typeId() == QMetaType::QStringList ? stored.toStringList()
                                                                        : stored.toString().split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        out[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// A form.ini that is no regular file (a FIFO would hold the settings'
// reader for ever) is neither read nor replaced: the windows keep their sizes.
bool FormPlacement::iniUsable() const
{
    const RegularFile::Kind kind = RegularFile::kindOf(FileNames::resolveCase(m_iniPath));
    return kind == RegularFile::Kind::Regular || kind == RegularFile::Kind::Missing;
}

bool FormPlacement::restore()
{
    if (!iniUsable())
        return false;
    QSettings ini(FileNames::resolveCase(m_iniPath), QSettings::IniFormat);
    ini.beginGroup(m_section);
    if (ini.value(QStringLiteral("FormVersion"), kVersion).toInt() < kVersion)
        return false;
    int pos[4];
    if (!parseFourNumbers(ini.value(QStringLiteral("NormPos")), pos))
        return false;
    // Right and bottom are stored as left plus width and top plus height: 100,50,900,650 is a
    // window of 800 by 600.
    const QRect normal(QPoint(pos[0], pos[1]), QSize(pos[2] - pos[0], pos[3] - pos[1]));
    if (normal.width() <= 0 || normal.height() <= 0 || !onSomeScreen(normal))
        return false;
    const int showCmd = ini.value(QStringLiteral("ShowCmd"), kShowNormal).toInt();
    const int flags = ini.value(QStringLiteral("Flags"), 0).toInt();
    // A window is never brought back minimised: it comes back as it was before.
    const bool maximized = showCmd == kShowMaximized
                           || (showCmd == kShowMinimized && (flags & kRestoreToMaximized) != 0);
    // The normal geometry is set with both states cleared, and maximising comes last, so that the
    // window has this rectangle to return to when it is un-maximised.
    m_window->setWindowState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    m_window->setGeometry(normal);
    if (maximized)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
    return true;
}

void FormPlacement::save()
{
    const Qt::WindowStates state = m_window->windowState();
    QRect normal = m_window->normalGeometry();
    if (!normal.isValid())
        normal = m_window->geometry();
    int showCmd = kShowNormal;
    int flags = 0;
    // Qt can report both states at once. Minimised from maximised is stored as ShowCmd 2 with
    // Flags 2, which restore() turns into maximised; with Flags 0 it comes back normal.
    if (state & Qt::WindowMinimized) {
        showCmd = kShowMinimized;
        if (state & Qt::WindowMaximized)
            flags |= kRestoreToMaximized;
    } else if (state & Qt::WindowMaximized) {
        showCmd = kShowMaximized;
    }
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!iniUsable())
        return;

    QSettings ini(FileNames::resolveCase(m_iniPath), QSettings::IniFormat);
    ini.beginGroup(m_section);
    ini.setValue(QStringLiteral("FormVersion"), kVersion);
    ini.setValue(QStringLiteral("Flags"), flags);
    ini.setValue(QStringLiteral("ShowCmd"), showCmd);
    ini.setValue(QStringLiteral("PixelsPerInch"), screen ? qRound(screen->logicalDotsPerInch()) : 96);
    // Qt keeps no minimised or maximised position of its own: "not set".
    ini.setValue(QStringLiteral("MinMaxPos"), fourNumbers(-1, -1, -1, -1));
    // QRect::right() is left plus width minus 1, so using it here would shrink the window by a
    // pixel with each save and restore.
    const QPoint end = normal.topLeft() + QPoint(normal.width(), normal.height());
    ini.setValue(QStringLiteral("NormPos"), fourNumbers(normal.left(), normal.top(), end.x(), end.y()));
    ini.endGroup();
    // A folder that cannot be written loses the placement, nothing else.
    ini.sync();
}

QVariant FormPlacement::value(const QString& key, const QVariant& defaultValue) const
{
    if (!iniUsable())
        return defaultValue;
    QSettings ini(FileNames::resolveCase(m_iniPath), QSettings::IniFormat);
    ini.beginGroup(m_section);
    return ini.value(key, defaultValue);
}

void FormPlacement::setValue(const QString& key, const QVariant& value)
{
    if (!iniUsable())
        return;
    QSettings ini(FileNames::resolveCase(m_iniPath), QSettings::IniFormat);
    ini.beginGroup(m_section);
    ini.setValue(key, value);
    ini.endGroup();
    ini.sync();
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, as when the user minimises the window;
    // acting on them would save or restore in mid-use.
    if (watched == m_window && !event->spontaneous()) {
        if (event->type() == QEvent::Show) {
            restore();
            m_shown = true;
        } else if (event->type() == QEvent::Hide && m_shown) {
            save();
        }
    }
    return QObject::eventFilter(watched, event);
}

// The window needs its final size first. On an available area of 1920 by 1040 at 0,0, a window of
// 800 by 600 goes to 959-399, 519-299, which is 560,220.
void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}
