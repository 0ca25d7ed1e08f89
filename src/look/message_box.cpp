/*
 * Gives Qt dialogs the side-window look: dress sets the side window's font and palette, installs a
 * filter that paints the planks beneath the dialog's own painting, and marks the dialog with a
 * property that isDressed checks. Every box here is made by messageBox, so each is titled
 * "Pellamy", shows plain text and is dressed; askYesNo and tell run it modally and delete it,
 * while showAddressToCopy opens it without waiting and lets it delete itself when closed.
 */
#include "look/message_box.h"

#include "look/side_window.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QInputDialog>
#include <QPainter>
#include <QPushButton>

namespace pellamy::look {

namespace {

constexpr char kDressed[] = "pellamyLook";

// Paints the planks behind a dialog that cannot derive from SideWindow.
class Planks : public QObject {
public:
    // Parented to the dialog, so the filter is deleted with it.
    explicit Planks(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::Paint) {
            // The planks are cut again only when the dialog's size changes.
            if (background_.size() != dialog_->size())
                background_ = sideWindowBackground(dialog_->size());
            QPainter(dialog_).drawImage(0, 0, background_);
        }
        // Returning false lets the dialog paint its own contents over the planks.
        return false;
    }

private:
    QDialog* dialog_;
    QImage background_;
};

} // namespace

void dress(QDialog* dialog) {
    dialog->setFont(sideWindowFont());
    dialog->setPalette(sideWindowPalette());
    dialog->installEventFilter(new Planks(dialog));
    dialog->setProperty(kDressed, true);
}

bool isDressed(const QWidget* window) {
    // A SideWindow counts as dressed without the property.
    return qobject_cast<const SideWindow*>(window) || window->property(kDressed).toBool();
}

QMessageBox* messageBox(QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto* box = new QMessageBox(icon, "Pellamy", text, buttons, parent);
    // Plain text, so a '<' or '&' in the message shows as written.
    box->setTextFormat(Qt::PlainText);
    dress(box);
    return box;
}

bool askYesNo(const QString& question, QWidget* parent) {
    QMessageBox* box =
        messageBox(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    const bool yes = box->exec() == QMessageBox::Yes;
    delete box;
    return yes;
}

void tell(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
    QMessageBox* box = messageBox(icon, text, QMessageBox::Ok, parent);
    box->exec();
    delete box;
}

QMessageBox* showAddressToCopy(const QString& address, QWidget* parent) {
    QMessageBox* box = messageBox(QMessageBox::Information,
                                  "No web browser could be started to open this address. "
                                  "Copy it into a browser:\n\n" +
                                      address,
                                  QMessageBox::Close, parent);
    box->setObjectName("box_address");
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box->addButton("Copy Address", QMessageBox::ActionRole);
    copy->setObjectName("button_copy");
    // The box stays open after a copy: the press only shows that it happened.
    copy->disconnect();
    QObject::connect(copy, &QPushButton::clicked, box, [copy, address] {
        QApplication::clipboard()->setText(address);
        copy->setText("Copied");
    });
    // open() returns at once; the box frees itself on closing, after which the returned pointer
    // must not be used.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace pellamy::look
