#include "Results.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

QString number(double v, const QString& unit)
{
    if (std::isnan(v))
        return QStringLiteral("—");
    if (unit != QLatin1String("ms") && unit != QLatin1String("MB") && v == std::floor(v))
        return QString::number(v, 'f', 0) + QLatin1Char(' ') + unit;
    const int decimals = v >= 100 ? 0 : v >= 10 ? 1 : 2;
    return QString::number(v, 'f', decimals) + QLatin1Char(' ') + unit;
}

QString firstLineOf(const QString& path, const QString& key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key.toLatin1()))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).simplified();
    return {};
}

QString machine()
{
    const QString cpu = firstLineOf(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    const QString memory = firstLineOf(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
    const double gib = memory.section(QLatin1Char(' '), 0, 0).toDouble() / (1024.0 * 1024.0);
    double load[1] = {0};
    getloadavg(load, 1);
    return QStringLiteral("%1 logical processors (%2), %3 GiB of memory; %4; Qt %5, SQLite %6; "
                          "load average %7 at the end of the run")
        .arg(QThread::idealThreadCount())
        .arg(cpu.isEmpty() ? QStringLiteral("processor model unknown") : cpu)
        .arg(gib, 0, 'f', 1)
        .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()))
        .arg(load[0], 0, 'f', 1);
}

}

std::optional<bool> Result::met() const
{
    switch (target) {
    case Target::RatioAtMost: return std::isnan(ratio()) ? std::nullopt : std::optional<bool>(ratio() <= limit);
    case Target::Below: return figure < limit;
    case Target::AtMost: return figure <= limit;
    default: return std::nullopt;
    }
}

QString Result::targetText() const
{
    switch (target) {
    case Target::RatioAtMost: return QStringLiteral("≤ %1×").arg(limit);
    case Target::Below:
        return QStringLiteral("< %1").arg(number(limit, unit).replace(QStringLiteral(".00"), QString()));
    case Target::AtMost:
        return QStringLiteral("≤ %1").arg(number(limit, unit).replace(QStringLiteral(".00"), QString()));
    default: return QStringLiteral("—");
    }
}

void Results::add(Result r)
{
    const auto met = r.met();
    std::printf("  => %s %s [%s]: %s, bare %s, ratio %s, target %s%s\n", qPrintable(r.item), qPrintable(r.operation),
                qPrintable(r.size), qPrintable(number(r.figure, r.unit)), qPrintable(number(r.baseline, r.unit)),
                std::isnan(r.ratio()) ? "—" : qPrintable(QString::number(r.ratio(), 'f', 2)),
                qPrintable(r.targetText()), met ? (*met ? " met" : " NOT MET") : "");
    std::fflush(stdout);
    m_rows.push_back(std::move(r));
}

void Results::add(EngineResult r)
{
    std::printf("  => %s %s [%s]: server %s, embedded %s, ratio %.2f%s\n", qPrintable(r.item), qPrintable(r.operation),
                qPrintable(r.size), qPrintable(number(r.server, QStringLiteral("ms"))),
                qPrintable(number(r.embedded, QStringLiteral("ms"))), r.ratio(), r.met() ? " met" : " NOT MET");
    std::fflush(stdout);
    m_serverRows.push_back(std::move(r));
}

void Results::addScaling(const QString& smaller, const QString& larger)
{
    auto cardsOf = [](const QString& size) { return size.left(size.indexOf(QLatin1String(" cards")) + 6); };
    m_scalingSizes = {cardsOf(smaller), cardsOf(larger)};
    auto cell = [](const Result& r) {
        const auto met = r.met();
        QString text = number(r.figure, r.unit);
        if (!std::isnan(r.ratio()))
            text += QStringLiteral(" (%1×)").arg(r.ratio(), 0, 'f', 2);
        return QStringLiteral("%1 | %2").arg(text, met ? (*met ? QStringLiteral("met") : QStringLiteral("**not met**"))
                                                       : QStringLiteral("—"));
    };
    for (const Result& big : m_rows) {
        if (big.size != larger)
            continue;
        for (const Result& base : m_rows)
            if (base.size == smaller && base.operation == big.operation && base.figure > 0) {
                const double factor = big.figure / base.figure;
                QString target = base.targetText();
                if (big.targetText() != target)
                    target += QStringLiteral(" / ") + big.targetText();
                m_scaling << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6× | %7 |")
                                 .arg(big.item, big.operation, target, cell(base), cell(big))
                                 .arg(factor, 0, 'f', 2)
                                 .arg(factor <= 3.0 ? QStringLiteral("met") : QStringLiteral("**not met**"));
                break;
            }
    }
}

QString Results::markdown(const QString& startedAt, double totalSeconds) const
{
    QString md;
    md += QStringLiteral("# Benchmarks at cellar scale\n\n");
    md += QStringLiteral("Written by `scripts/bench` (Release build); do not edit by hand. Run of %1, %2 s in all.\n\n")
              .arg(startedAt)
              .arg(totalSeconds, 0, 'f', 0);
    md += QStringLiteral("Machine: %1.\n\n").arg(machine());
    double load[1] = {0};
    getloadavg(load, 1);
    if (load[0] > QThread::idealThreadCount() / 2.0)
        md += QStringLiteral("**A busy machine**: other programs were building and testing during the run (load "
                             "average %1 on %2 processors), so the wall-clock figures are slower and noisier than "
                             "on a quiet machine; the ratios, taken with both sides in turn, are the steadier "
                             "figures.\n\n")
                  .arg(load[0], 0, 'f', 0)
                  .arg(QThread::idealThreadCount());
    md += QStringLiteral(
        "Each figure is the program's own code doing the work, beside a baseline that does the same work "
        "straight on SQLite (its C library, no layer of the program) on the same file in the same run, or, "
        "where the program works in memory, the best plain code doing the same work in memory; runs of the two "
        "taken in turn. The realistic cellars (rows first) are generated with fixed seeds to look like a cellar "
        "kept for years: about half the descriptions distinct, thousands of producers, hundreds of suppliers, "
        "tasting notes of some sixty characters, a note on a third of the cards, half the descriptions beyond "
        "ASCII (typographic apostrophes and dashes, the euro sign, Greek, Cyrillic and Japanese names), and a "
        "journal of a million loads and unloads written day after day over ten years (see the measured details "
        "for each cellar's figures). The rows marked \"old generator\" are on the first generator's repetitive "
        "cards, kept to compare with the figures taken on it before. The program is started as it starts: its "
        "main window shown and its message loop run until the work of its first idle (the cards read ahead of "
        "need) is done. Times are wall-clock milliseconds after one untimed run, but for the rows named "
        "\"first\", which time the first run since the start; the ratio is program ÷ baseline.\n\n");
    // In the order of the operations' numbers, each in the order it ran.
    std::vector<const Result*> rows;
    for (const Result& r : m_rows)
        rows.push_back(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const Result* a, const Result* b) {
        const bool oldA = a->size.contains(QLatin1String("old generator")),
                   oldB = b->size.contains(QLatin1String("old generator"));
        return oldA != oldB ? oldB : a->item < b->item;
    });
    md += QStringLiteral("| # | Operation | Cellar | Enocell | Bare SQLite | Ratio | Target | Met | Runs |\n");
    md += QStringLiteral("|---|---|---|---:|---:|---:|---|---|---|\n");
    for (const Result* r : rows) {
        const auto met = r->met();
        md += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |\n")
                  .arg(r->item, r->operation, r->size, number(r->figure, r->unit), number(r->baseline, r->unit),
                       std::isnan(r->ratio()) ? QStringLiteral("—")
                                              : QString::number(r->ratio(), 'f', 2) + QStringLiteral("×"),
                       r->targetText(),
                       met ? (*met ? QStringLiteral("met") : QStringLiteral("**not met**")) : QStringLiteral("—"),
                       r->runs);
    }
    // Each baseline once, named by the operations it stands beside.
    md += QStringLiteral("\n## What each baseline runs\n\n");
    QStringList baselines;
    QList<QStringList> usedBy;
    static const QRegularExpression nameEnd(QStringLiteral("[:(,]"));
    for (const Result* r : rows) {
        if (r->baselineWhat.isEmpty())
            continue;
        qsizetype at = baselines.indexOf(r->baselineWhat);
        if (at < 0) {
            baselines << r->baselineWhat;
            usedBy << QStringList();
            at = baselines.size() - 1;
        }
        const QString name = r->item + QLatin1Char(' ') + r->operation.section(nameEnd, 0, 0).trimmed();
        if (!usedBy[at].contains(name))
            usedBy[at] << name;
    }
    for (qsizetype i = 0; i < baselines.size(); ++i)
        md += QStringLiteral("- **%1**: %2\n").arg(usedBy.at(i).join(QStringLiteral("; ")), baselines.at(i));
    if (!m_scaling.isEmpty()) {
        md +=
            QStringLiteral(
                "\n## At %1 and %2 side by side\n\nEach operation measured on both realistic cellars: "
                "the program's figure (its ratio to the baseline in brackets) and its target on each, then the larger "
                "figure over the smaller one, which should stay within 3× (three times the cards).\n\n")
                .arg(m_scalingSizes.value(0), m_scalingSizes.value(1));
        md += QStringLiteral("| # | Operation | Target | %1 | Met | %2 | Met | Factor | Within 3× |\n"
                             "|---|---|---|---:|---|---:|---|---:|---|\n")
                  .arg(m_scalingSizes.value(0), m_scalingSizes.value(1));
        md += m_scaling.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    if (!m_serverRows.empty()) {
        md += QStringLiteral("\n## On a PostgreSQL server\n\n");
        if (!m_serverNote.isEmpty())
            md += m_serverNote + QStringLiteral("\n\n");
        md += QStringLiteral("| # | Operation | Cellar | Server | Embedded | Ratio | Target | Met | Runs |\n"
                             "|---|---|---|---:|---:|---:|---|---|---|\n");
        for (const EngineResult& r : m_serverRows) {
            QString target = QStringLiteral("≤ %1×").arg(EngineResult::kRatioAtMost);
            if (!std::isnan(r.below))
                target += QStringLiteral(", < %1").arg(
                    number(r.below, QStringLiteral("ms")).replace(QStringLiteral(".00"), QString()));
            md += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6× | %7 | %8 | %9 |\n")
                      .arg(r.item, r.operation, r.size, number(r.server, QStringLiteral("ms")),
                           number(r.embedded, QStringLiteral("ms")), QString::number(r.ratio(), 'f', 2), target,
                           r.met() ? QStringLiteral("met") : QStringLiteral("**not met**"), r.runs);
        }
    }
    if (!m_notes.isEmpty()) {
        md += QStringLiteral("\n## Measured details\n\n");
        for (const QString& n : m_notes)
            md += QStringLiteral("- %1\n").arg(n);
    }
    if (!m_problems.isEmpty()) {
        md += QStringLiteral("\n## Problems met during the run\n\n");
        for (const QString& p : m_problems)
            md += QStringLiteral("- %1\n").arg(p);
    }
    return md;
}

QString thousands(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QString cellarSize(int cards, int journalRows)
{
    return QStringLiteral("%1 cards, %2 journal rows").arg(thousands(cards), thousands(journalRows));
}
