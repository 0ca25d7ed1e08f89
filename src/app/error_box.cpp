#include "app/error_box.h"

#include "look/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace pellamy::app {

namespace {

QString moreErrors(int count) {
    return ErrorBox::tr("%n more error(s) came while this box was open; see the log.", "", count);
}

} // namespace

ErrorBox::ErrorBox(QWidget* owner) : owner_(owner) {}

QMessageBox* ErrorBox::box() const {
    return box_.data();
}

ErrorBox::~ErrorBox() {
    delete box_.data();
}

void ErrorBox::report(const QString& text) {
    if (pending_ || box_) {
        ++more_;
        if (box_)
            box_->setInformativeText(moreErrors(more_));
        return;
    }
    pending_ = true;
    first_ = text;
    more_ = 0;
    // Never a window inside the socket or timer event that failed.
    QMetaObject::invokeMethod(this, &ErrorBox::open, Qt::QueuedConnection);
}

void ErrorBox::open() {
    pending_ = false;
    box_ = new QMessageBox(QMessageBox::Critical, QApplication::applicationDisplayName(), first_,
                           QMessageBox::Ok, owner_);
    // Error texts can quote what a peer sent: shown as text, never as markup.
    box_->setTextFormat(Qt::PlainText);
    look::dress(box_);
    if (more_ > 0)
        box_->setInformativeText(moreErrors(more_));
    box_->setAttribute(Qt::WA_DeleteOnClose);
    connect(box_, &QObject::destroyed, this, [this] { more_ = 0; });
    box_->open();
}

} // namespace pellamy::app
