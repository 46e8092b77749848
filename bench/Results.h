#pragma once
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>
#include <vector>

// The benchmark's table: each figure of the program beside the bare SQLite
// baseline that did the same work in the same run, their ratio, and the target
// with whether it was met. Written as Markdown with a note on the machine.
struct Result {
    enum class Target { None, RatioAtMost, Below, AtMost };

    QString item; // the operation's number in the table
    QString operation;
    QString size; // the cellar it ran on
    QString unit; // "ms", "MB" or a count's ("statements")
    double figure = 0;
    double baseline = NAN; // NAN when SQLite has nothing that does the same work
    QString baselineWhat;  // what the baseline ran
    Target target = Target::None;
    double limit = 0; // the ratio or the figure not to exceed
    QString runs;     // how the figure was taken, e.g. "median of 5"

    double ratio() const { return std::isnan(baseline) || baseline <= 0 ? NAN : figure / baseline; }
    std::optional<bool> met() const;
    QString targetText() const;
};

// One operation of the program on a PostgreSQL server beside the same
// operation of the program on the embedded engine, taken in turn in one run.
struct EngineResult {
    QString item; // the operation's number in the table
    QString operation;
    QString size;
    double server = 0;   // ms
    double embedded = 0; // ms
    double below = NAN;  // a limit of its own besides the ratio, when it has one
    QString runs;
    static constexpr double kRatioAtMost = 2.0;

    double ratio() const { return embedded > 0 ? server / embedded : NAN; }
    bool met() const { return ratio() <= kRatioAtMost && (std::isnan(below) || server < below); }
};

class Results {
public:
    void add(Result r);
    void add(EngineResult r);
    // What ran on the server's side, written above its table.
    void setServerNote(const QString& text) { m_serverNote = text; }
    void addProblem(const QString& text) { m_problems << text; }
    // A measured detail worth reading beside the table.
    void addNote(const QString& text) { m_notes << text; }
    // Notes each operation measured on both cellars side by side: its figure,
    // ratio and target on each, and its figure on the larger one over its
    // figure on the smaller one.
    void addScaling(const QString& smaller, const QString& larger);
    const std::vector<Result>& rows() const { return m_rows; }
    bool hasProblems() const { return !m_problems.isEmpty(); }

    // The whole document: title, machine, the table, what each baseline ran,
    // and anything that went wrong during the run.
    QString markdown(const QString& startedAt, double totalSeconds) const;

private:
    std::vector<Result> m_rows;
    std::vector<EngineResult> m_serverRows;
    QString m_serverNote;
    QStringList m_problems;
    QStringList m_notes;
    QStringList m_scaling;
    QStringList m_scalingSizes; // "100,000 cards" and "300,000 cards"
};

// Cellar sizes as the table names them: "100,000 cards, 1,000,000 journal rows".
QString cellarSize(int cards, int journalRows);
QString thousands(qint64 n);
