/*
 * Checks that a gradient link is compared by both its id and its fill, and that reading one back
 * demands both.
 */
#include "model/look/GradientLink.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace lumora;

TEST(GradientLinkRecord, EqualByIdAndFill) {
    const GradientLink a{QUuid::createUuid(), GradientFill{}};
    GradientLink b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Needs a default fill with at least one stop, and a first stop that differs from the one
    // written here.
    b.fill.stops[0] = {0, 0, 0};
    EXPECT_NE(a, b);  // same gradient by id, yet unequal as links
    b = a;
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

TEST(GradientLinkJson, IdAndFillAreRequired) {
    GradientLink link{QUuid::createUuid(), GradientFill{}};
    link.fill.style = ColorGradient::Style::alternate;
    const QJsonObject written = toJson(link).toObject();
    EXPECT_EQ(written.keys(), (QStringList{"fill", "id"}));
    // The id is written in capitals without braces, unlike Qt's own default form.
    EXPECT_EQ(written.value("id").toString(), link.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(gradientLinkFromJson(written), link);

    QJsonObject noFill = written;
    noFill.remove("fill");
    QJsonObject badId = written;
    badId.insert("id", "gradient-1");
    QJsonObject badFill = written;
    // An empty list of stops makes the fill invalid, and that fails the whole link.
    badFill.insert("fill", QJsonObject{{"stops", QJsonArray{}}});
    for (const QJsonObject& o : {noFill, badId, badFill}) EXPECT_THROW(gradientLinkFromJson(o), JsonError);
}
