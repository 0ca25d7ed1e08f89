// The main window's settings and placement: the settings file read when the host gives this
// client its seat, written when an option changes and when the window closes.

#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "chat/phrase_buttons.h"
#include "client/tchat.h"
#include "platform/error_report.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGuiApplication>
#include <QScreen>

namespace pellamy::client {

namespace {

platform::ProfileFile settingsFile() {
    return platform::ProfileFile(platform::Paths::dataFile(kSettingsFile));
}

} // namespace

Bounds Tchat::placement() const {
    return {pos().x(), pos().y(), width(), height()};
}

void Tchat::applyPlacement(const Bounds& b) {
    move(b.left, b.top);
    resize(b.width, b.height);
}

void Tchat::loadinifile() {
    platform::ProfileText file = settingsFile().snapshot();
    if (hooks_.marks)
        settings_.values().playtoscore = hooks_.marks();
    const SettingsValues& v = settings_.load(file);
    // The stored placement, kept on the screen it names (or the main one): a file written
    // for another screen, or by hand, never puts the window out of reach or beyond it.
    const QRect wanted(v.bounds.left, v.bounds.top, v.bounds.width, v.bounds.height);
    const QScreen* on = QGuiApplication::screenAt(wanted.center());
    if (!on)
        on = QGuiApplication::primaryScreen();
    if (on) {
        const QRect area = on->availableGeometry();
        applyPlacement(
            keptOnScreen(v.bounds, {area.left(), area.top(), area.width(), area.height()}));
    } else {
        applyPlacement(v.bounds);
    }
    // What the window shows after the minimum size applied is what counts as unmoved.
    remembered_ = placement();
    mainchat_->setTextSize(v.textsize);
    for (QAction* a : {N8, N10, N12, N14})
        if (a->text() == QString::number(v.textsize))
            a->setChecked(true);
    textColour_ = v.textcolor;
    QPalette p = mychat_->palette();
    p.setColor(QPalette::Text, chat::toQColor(textColour_));
    mychat_->setPalette(p);
    actionColour_ = v.actioncolor;
    phrases_->setPhrases(chat::phrasesFrom(v.phrases));
    if (hooks_.setMarks)
        hooks_.setMarks(v.playtoscore);
    PlaySounds1->setChecked(v.playsounds);
    PlayChatterSounds1->setChecked(v.chattersounds);
    emit settingsLoaded();
}

void Tchat::syncSettings() {
    SettingsValues& v = settings_.values();
    v.textsize = mainchat_->textSize();
    v.textcolor = textColour_;
    v.actioncolor = actionColour_;
    if (hooks_.marks)
        v.playtoscore = hooks_.marks();
    v.playsounds = PlaySounds1->isChecked();
    v.chattersounds = PlayChatterSounds1->isChecked();
}

void Tchat::saveinifile() {
    syncSettings();
    SettingsValues& v = settings_.values();
    v.bounds = placement();
    settingsFile().edit([this](platform::ProfileStore& text) { settings_.save(text); });
    if (settings_.loaded())
        remembered_ = v.bounds;
}

void Tchat::toggledOption(SettingKey key) {
    settings_.changed(key);
    platform::guarded([this] { saveinifile(); });
}

void Tchat::chooseTextColour() {
    QColor chosen = QColorDialog::getColor(chat::toQColor(textColour_), this, tr("Text Color"));
    if (!chosen.isValid())
        return;
    textColour_ = chat::fromQColor(chosen);
    QPalette p = mychat_->palette();
    p.setColor(QPalette::Text, chosen);
    mychat_->setPalette(p);
    toggledOption(SettingKey::Textcolor);
}

void Tchat::chooseActionColour() {
    QColor chosen = QColorDialog::getColor(chat::toQColor(actionColour_), this, tr("Action Color"));
    // A cancelled chooser changes nothing, and writes nothing over the stored colour.
    if (!chosen.isValid())
        return;
    actionColour_ = chat::fromQColor(chosen);
    toggledOption(SettingKey::Actioncolor);
}

void Tchat::setTextSize(int points) {
    mainchat_->setTextSize(points);
    toggledOption(SettingKey::Textsize);
}

void Tchat::resetScreenLocation() {
    applyPlacement(kDefaultBounds);
}

void Tchat::keepPhrases(const chat::Phrases& phrases) {
    phrases_->setPhrases(chat::phrasesFrom(phrases));
    settingsFile().edit([&](platform::ProfileStore& text) { savePhrases(text, phrases); });
}

void Tchat::savePlacementOnClose() {
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    if (auto save = placementToSave(placement(), remembered_, work.width(), work.height())) {
        syncSettings();
        settings_.values().bounds = *save;
        settings_.changed(SettingKey::Placement);
        platform::guarded([&] {
            settingsFile().edit([this](platform::ProfileStore& text) { settings_.save(text); });
        });
        remembered_ = *save;
    }
}

} // namespace pellamy::client
