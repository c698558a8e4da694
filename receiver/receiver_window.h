#ifndef KVQ_RECEIVER_RECEIVER_WINDOW_H
#define KVQ_RECEIVER_RECEIVER_WINDOW_H

#include "receiver/Range.h"
#include "receiver/RangeWidget.h"

#include <gnuradio/top_block.h>
#include <QGridLayout>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace kvq {

//! The setters that a receiver's three range controls call.
struct tuner_slots {
    std::function<void(int)> set_volume;
    std::function<void(double)> set_tune_freq;
    std::function<void(double)> set_rf_gain;
};

/*!
 * \brief The receiver object's shared part: the main window, which owns the
 * receiver's flowgraph.
 *
 * The window owns its `top_block` rather than deriving from it: GNU Radio blocks
 * live in shared pointers (connections need shared_from_this) while a Qt widget
 * lives in Qt's object tree, and one object under both ownership models would
 * be destroyed twice. The window forwards start, stop and wait, and receivers
 * connect their blocks through `flowgraph()`.
 *
 * Construction sets the title, applies the style sheet, asks for the themed
 * icon, lays out a scroll area with a one-column grid and restores the window
 * geometry stored for \p settings_application.
 */
class receiver_window : public QWidget
{
public:
    receiver_window(const std::string& flowgraph_name,
                    const QString& title,
                    const QString& settings_application);
    ~receiver_window() override;

    void start(int max_noutput_items);
    void stop();
    void wait();

    /*!
     * \brief Waits until the flowgraph has finished running, but no longer
     * than \p bound.
     *
     * GNU Radio's own wait has no bound, and a block whose work never returns
     * (a source blocked on a silent network peer) makes it wait for ever. The
     * wait runs on a thread of its own, which goes on waiting after a false
     * result; a later call or the destructor picks it up again.
     * \return true once every scheduler thread has ended; false when some
     *         still run after \p bound.
     */
    bool wait_for(std::chrono::milliseconds bound);

    //! The flowgraph that the receiver's blocks are connected in.
    const gr::top_block_sptr& flowgraph() const { return tb; }

    //! The grid that holds the window's controls and displays, in one column.
    QGridLayout* grid() const { return top_grid_layout; }

    std::unique_ptr<Range> _volume_range;
    RangeWidget* _volume_win = nullptr;
    std::unique_ptr<Range> _tune_freq_range;
    RangeWidget* _tune_freq_win = nullptr;
    std::unique_ptr<Range> _rf_gain_range;
    RangeWidget* _rf_gain_win = nullptr;

protected:
    //! Stores the window geometry and accepts the close; a geometry that
    //! cannot be stored is said on standard error.
    void closeEvent(QCloseEvent* event) override;

    //! Appends \p widget below everything added before.
    void add_widget(QWidget* widget);

    /*!
     * \brief Adds the "Volume", "tune_freq" and "rf_gain" controls, in that
     * order, starting at volume 50, \p tune_freq_mhz and gain 20. Calls no slot.
     */
    void add_tuner_controls(double tune_freq_mhz, const tuner_slots& setters);

private:
    //! Says on standard error that the settings file could not be written, and why.
    void report_unstored_geometry() const;

    gr::top_block_sptr tb;
    QString settings_application;
    std::thread waiter;
    std::future<void> waited;

    QVBoxLayout* top_scroll_layout;
    QScrollArea* top_scroll;
    QWidget* top_widget;
    QVBoxLayout* top_layout;
    QGridLayout* top_grid_layout;
    std::unique_ptr<QSettings> settings;
};

} // namespace kvq

#endif
