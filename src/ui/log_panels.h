// The three log panels outside the main tab set: the logs (the counters, the warning and server
// logs, the master log by Assistant), the communication logs, and the debug panel (the trace
// and error logs).
#pragma once

#include <QWidget>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;

namespace orv {
class LogList;
class LogsDoor;
} // namespace orv

namespace orv::ui {

class LogView;

// A panel of log views that it brings up to their logs.
class LogViewsPanel : public QWidget {
    Q_OBJECT
public:
    LogViewsPanel(LogsDoor& door, const char* object_name, QWidget* parent = nullptr);
    // Brings every view up to its log.
    virtual void refresh();

protected:
    LogView* add_view(const LogList& log, const QString& name);
    LogsDoor& door_;

private:
    std::vector<LogView*> views_;
};

class LogPanel : public LogViewsPanel {
    Q_OBJECT
public:
    explicit LogPanel(LogsDoor& door, QWidget* parent = nullptr);

    // The master log tabs: "Master Log" and each Assistant of the roster in order; tab 0 chosen.
    void show_log_tabs(const QStringList& roster_names);
    // Tab 0 shows the master log, any other the lines of that tab's Assistant.
    void show_log_tab(int index);
    void refresh() override;

signals:
    void comm_logs_requested();

private:
    QTabBar* logtab_ = nullptr;
    QStackedWidget* master_stack_ = nullptr;
    QPlainTextEdit* Active_log_ = nullptr;
    std::vector<QLabel*> counts_;
    quint64 active_log_revision_ = 0;
};

class CommLogsPanel : public LogViewsPanel {
    Q_OBJECT
public:
    explicit CommLogsPanel(LogsDoor& door, QWidget* parent = nullptr);

signals:
    // Back to the logs.
    void back_requested();
};

class DebugPanel : public LogViewsPanel {
    Q_OBJECT
public:
    explicit DebugPanel(LogsDoor& door, QWidget* parent = nullptr);
};

} // namespace orv::ui
