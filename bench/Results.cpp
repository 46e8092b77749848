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
    case Target::RatioAtMost:
        return std::isnan(ratio()) ? std::nullopt : std::optional<bool>(ratio() <= limit);
    case Target::Below:
        return figure < limit;
    default:
        return std::nullopt;
    }
}

QString Result::targetText() const
{
    switch (target) {
    case Target::RatioAtMost:
        return QStringLiteral("≤ %1×").arg(limit);
    case Target::Below:
        return QStringLiteral("< %1").arg(number(limit, unit).replace(QStringLiteral(".00"), QString()));
    default:
        return QStringLiteral("—");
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

QString Results::markdown(const QString& startedAt, double totalSeconds) const
{
    QString md;
    md += QStringLiteral("# Benchmarks at cellar scale\n\n");
    md += QStringLiteral("Written by `scripts/bench` (Release build); do not edit by hand. Run of %1, %2 s in all.\n\n")
              .arg(startedAt)
              .arg(totalSeconds, 0, 'f', 0);
    md += QStringLiteral("Machine: %1.\n\n").arg(machine());
    md += QStringLiteral(
        "Each figure is the program's own code doing the work, beside a baseline that does the same work "
        "straight on SQLite (its C library, no layer of the program) on the same file in the same run, runs "
        "of the two taken in turn. The cellars are generated with fixed seeds: believable cards (Italian "
        "denominations, producers, prices, positions) and a journal of loads and unloads of those cards over "
        "ten years. Times are wall-clock milliseconds after one untimed run; the ratio is program ÷ baseline.\n\n");
    // In the order of the operations' numbers, each in the order it ran.
    std::vector<const Result*> rows;
    for (const Result& r : m_rows)
        rows.push_back(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const Result* a, const Result* b) { return a->item < b->item; });
    md += QStringLiteral("| # | Operation | Cellar | Enocell | Bare SQLite | Ratio | Target | Met | Runs |\n");
    md += QStringLiteral("|---|---|---|---:|---:|---:|---|---|---|\n");
    for (const Result* r : rows) {
        const auto met = r->met();
        md += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |\n")
                  .arg(r->item, r->operation, r->size, number(r->figure, r->unit), number(r->baseline, r->unit),
                       std::isnan(r->ratio()) ? QStringLiteral("—") : QString::number(r->ratio(), 'f', 2) + QStringLiteral("×"),
                       r->targetText(), met ? (*met ? QStringLiteral("met") : QStringLiteral("**not met**")) : QStringLiteral("—"),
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
