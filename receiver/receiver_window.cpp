#include "receiver/receiver_window.h"

#include "receiver/check_set_qss.h"
#include "receiver/file_write_problem.h"

#include <gnuradio/logger.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <algorithm>
#include <iostream>

namespace kvq {

namespace {
const QString organisation = QStringLiteral("GNU Radio");
const QString geometry_key = QStringLiteral("geometry");
} // namespace

receiver_window::receiver_window(const std::string& flowgraph_name,
                                 const QString& title,
                                 const QString& settings_application)
    : QWidget(nullptr), tb(gr::make_top_block(flowgraph_name)),
      settings_application(settings_application)
{
    setWindowTitle(title);
    check_set_qss();
    setWindowIcon(QIcon::fromTheme(QStringLiteral("gnuradio-grc")));

    top_scroll_layout = new QVBoxLayout();
    setLayout(top_scroll_layout);
    top_scroll = new QScrollArea();
    top_scroll->setFrameStyle(QFrame::NoFrame);
    top_scroll_layout->addWidget(top_scroll);
    top_scroll->setWidgetResizable(true);
    top_widget = new QWidget();
    top_scroll->setWidget(top_widget);
    top_layout = new QVBoxLayout(top_widget);
    top_grid_layout = new QGridLayout();
    top_layout->addLayout(top_grid_layout);

    settings = std::make_unique<QSettings>(organisation, settings_application);
    restoreGeometry(settings->value(geometry_key).toByteArray());
}

// The display sinks' widgets live in this window and their blocks in the
// flowgraph; releasing a sink's block closes its widget, and a close delivers
// pending events, among them updates that another sink has posted. Those must
// be delivered while every block still exists, so the flowgraph is stopped
// (nothing posts any more) and the queue is emptied before it is released.
receiver_window::~receiver_window()
{
    tb->stop();
    tb->wait();
    if (waiter.joinable())
        waiter.join();
    QCoreApplication::sendPostedEvents();
}

// Starting flattens the flowgraph, which hands the radio source's output
// buffer size on to each block inside it, and GNU Radio reports every one of
// them at info level: with the usual configuration, on standard output, which
// is the receiver's console. While the flowgraph starts, only warnings and
// worse get through.
void receiver_window::start(int max_noutput_items)
{
    gr::logging& logging = gr::logging::singleton();
    const gr::log_level level = logging.default_level();
    logging.set_default_level(std::max(level, gr::log_level::warn));
    tb->start(max_noutput_items);
    logging.set_default_level(level);
}

void receiver_window::stop() { tb->stop(); }

void receiver_window::wait() { tb->wait(); }

bool receiver_window::wait_for(std::chrono::milliseconds bound)
{
    if (!waiter.joinable()) {
        std::promise<void> finished;
        waited = finished.get_future();
        // The thread holds no reference of its own: the flowgraph is released
        // on the Qt main thread, with the window, never here.
        waiter = std::thread([flowgraph = tb.get(), finished = std::move(finished)]() mutable {
            flowgraph->wait();
            finished.set_value();
        });
    }
    if (waited.wait_for(bound) != std::future_status::ready)
        return false;
    waiter.join();
    return true;
}

void receiver_window::closeEvent(QCloseEvent* event)
{
    settings = std::make_unique<QSettings>(organisation, settings_application);
    settings->setValue(geometry_key, saveGeometry());
    settings->sync();
    if (settings->status() != QSettings::NoError)
        report_unstored_geometry();
    event->accept();
}

// The close goes on: the run ends in order whether or not the geometry is kept.
void receiver_window::report_unstored_geometry() const
{
    const std::string path = settings->fileName().toStdString();
    std::string why = file_write_problem(path);
    if (why.empty())
        why = settings->status() == QSettings::FormatError ? "the file cannot be written in its format"
                                                           : "the file cannot be written";
    std::cerr << "quelvin_tuner: warning: the window geometry was not stored in \"" << path
              << "\": " << why << std::endl;
}

void receiver_window::add_widget(QWidget* widget) { top_grid_layout->addWidget(widget); }

void receiver_window::add_tuner_controls(double tune_freq_mhz, const tuner_slots& setters)
{
    _volume_range = std::make_unique<Range>(0, 100, 5, 50, 200);
    _volume_win = new RangeWidget(*_volume_range, setters.set_volume, QStringLiteral("Volume"));
    add_widget(_volume_win);
    _tune_freq_range = std::make_unique<Range>(76, 95, 0.1, tune_freq_mhz, 200);
    _tune_freq_win =
        new RangeWidget(*_tune_freq_range, setters.set_tune_freq, QStringLiteral("tune_freq"));
    add_widget(_tune_freq_win);
    _rf_gain_range = std::make_unique<Range>(1, 40, 1, 20, 200);
    _rf_gain_win = new RangeWidget(*_rf_gain_range, setters.set_rf_gain, QStringLiteral("rf_gain"));
    add_widget(_rf_gain_win);
}

} // namespace kvq
