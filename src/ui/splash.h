// The small window shown while the engine builds itself.
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QFrame;

namespace orv::ui {

class Tsplashscreen : public QWidget {
    Q_OBJECT
public:
    explicit Tsplashscreen(QWidget* parent = nullptr);

    static constexpr int kBarFull = 80;
    static constexpr int kSmallWidth = 116;
    static constexpr int kSmallHeight = 145;
    static constexpr int kLargeHeight = 190;

    // One start-up step done: the counter moves on by 2 and the splash gets to repaint.
    void progress_step();
    void set_online(bool online) { online_ = online; }
    bool online() const { return online_; }

    // Small size, counter and bar back to zero. Runs on the first show.
    void FormActivate();
    // The 100 ms animation step.
    void Timer1Timer();
    // The "Exit" button.
    void start_exitClick();
    void stop_timer() { timer_.stop(); }

    int counter() const { return counter_; }
    int bar_width() const;
    QString status_text() const;
    QString percentage_text() const;
    QString connection_text() const;
    QColor status_color() const { return status_grey_ ? grey() : Qt::black; }
    bool exit_requested() const { return exit_requested_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QColor grey() { return QColor(0x80, 0x80, 0x80); }
    void set_bar(int width);
    void centre();

    QLabel* title_;
    QFrame* bar_track_;
    QFrame* bar_;
    QFrame* bar_end_;
    QLabel* percent_;
    QLabel* status_;
    QLabel* connection_;
    QLabel* info_;
    QPushButton* exit_;
    QTimer timer_;

    int counter_ = 0;
    bool online_ = false;
    bool status_grey_ = false;
    bool activated_ = false;
    bool exit_requested_ = false;
};

} // namespace orv::ui
