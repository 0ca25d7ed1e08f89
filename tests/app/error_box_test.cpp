// The box for errors that escape a handler: one at a time, the rest counted in it.

#include "app/error_box.h"
#include "support/event_wait.h"

#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pellamy;

TEST(ErrorBox, ErrorsWhileTheBoxIsOpenAreCountedInItNotShownOneByOne) {
    QWidget owner;
    app::ErrorBox errors(&owner);
    errors.report("first <b>error</b>");
    EXPECT_EQ(errors.box(), nullptr) << "never opened inside the failing handler";
    errors.report("second");
    ASSERT_TRUE(test::waitUntil([&] { return errors.box() != nullptr; }));
    for (int i = 0; i < 1000; ++i)
        errors.report("more");
    test::settle(50);
    EXPECT_EQ(owner.findChildren<QMessageBox*>().size(), 1);
    QMessageBox* box = errors.box();
    EXPECT_EQ(box->text(), "first <b>error</b>");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(errors.moreSinceOpen(), 1001);
    EXPECT_TRUE(box->informativeText().contains("1001"));

    // Once answered, the next error opens a box of its own.
    box->accept();
    ASSERT_TRUE(test::waitUntil([&] { return errors.box() == nullptr; }));
    errors.report("later");
    ASSERT_TRUE(test::waitUntil([&] { return errors.box() != nullptr; }));
    EXPECT_EQ(errors.box()->text(), "later");
    EXPECT_EQ(errors.moreSinceOpen(), 0);
}
