#include "receiver/check_set_qss.h"

#include <gnuradio/prefs.h>
#include <QApplication>
#include <QFile>
#include <QTextCodec>
#include <iostream>
#include <optional>

namespace kvq {
namespace {

// The whole file as text in the locale's encoding, or nothing when it cannot be
// opened, read or decoded.
std::optional<QString> read_locale_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForLocale()->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return std::nullopt;
    return text;
}

} // namespace

void check_set_qss()
{
    const std::string path = gr::prefs::singleton()->get_string("qtgui", "qss", "");
    if (path.empty())
        return;
    const auto text = read_locale_text(QString::fromStdString(path));
    if (!text) {
        std::cout << "WARNING: bad QSS file, " << path << std::endl;
        return;
    }
    qApp->setStyleSheet(*text);
}

} // namespace kvq
