/*
 * Compares JsonTexte's two writers with QJsonDocument's output, one value at a time. Each row of a
 * data table reaches comparer, which puts the value in an object, in an array at several depths
 * and under an object key. It then checks the compact and the indented texts against Qt's. Number
 * rows are first parsed from text, so the value keeps the integer or double form that a file would
 * give it.
 */
#include "core/JsonTexte.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

// The settings file and the history's values must stay byte for byte what QJsonDocument writes:
// each value is written both ways, compact and indented, inside an object and an array, and as
// read back from its own text (a number read from a file keeps its integer or double form).
class TestJsonTexte : public QObject {
    Q_OBJECT

    static QByteArray indenteQt(const QJsonObject& o) {
        return QJsonDocument(o).toJson(QJsonDocument::Indented);
    }
    // AjouterValeur appends to texte starting at depth 0; the newline that Qt puts after an
    // indented document is added here so the two texts can be compared whole.
    static QByteArray indente(const QJsonObject& o) {
        QByteArray texte;
        JsonTexte::AjouterValeur(texte, o, 0);
        return texte + '\n';
    }
    static void comparer(const QJsonValue& v) {
        // QJsonObject keeps its keys sorted, so "autre" is written before "cle" and a separator
        // must appear between the two members.
        const QJsonObject objet{{QStringLiteral("cle"), v}, {QStringLiteral("autre"), 1}};
        // The value appears bare, as a member of an inner object and as the only element of an
        // inner array, so each container kind is also written one level deeper.
        const QJsonArray tableau{v, QJsonObject{{QStringLiteral("dedans"), v}}, QJsonArray{v}};
        QCOMPARE(JsonTexte::Compact(objet), QJsonDocument(objet).toJson(QJsonDocument::Compact));
        QCOMPARE(JsonTexte::Compact(tableau),
                 QJsonDocument(tableau).toJson(QJsonDocument::Compact));
        QCOMPARE(indente(objet), indenteQt(objet));
        // indente only takes an object, so the array is checked in indented form by nesting it
        // under the key "t".
        QCOMPARE(indente(QJsonObject{{QStringLiteral("t"), tableau}}),
                 indenteQt(QJsonObject{{QStringLiteral("t"), tableau}}));
    }

private Q_SLOTS:
    void valeurs_data() {
        QTest::addColumn<QJsonValue>("valeur");
        QTest::newRow("nul") << QJsonValue(QJsonValue::Null);
        QTest::newRow("vrai") << QJsonValue(true);
        QTest::newRow("faux") << QJsonValue(false);
        QTest::newRow("zéro") << QJsonValue(0);
        QTest::newRow("négatif") << QJsonValue(-42);
        QTest::newRow("entier en double") << QJsonValue(75001.0);
        // From 2^53 upward, doubles no longer hold every integer exactly; the next row's value
        // lies beyond it, so large whole-number doubles must be formatted as Qt formats them.
        QTest::newRow("2^53") << QJsonValue(9007199254740992.0);
        QTest::newRow("au-delà de 2^53") << QJsonValue(9007199254740993.0 * 4);
        QTest::newRow("qint64 maximal") << QJsonValue(std::numeric_limits<qint64>::max());
        QTest::newRow("qint64 minimal") << QJsonValue(std::numeric_limits<qint64>::min());
        QTest::newRow("décimal") << QJsonValue(12.5);
        QTest::newRow("petit") << QJsonValue(1e-7);
        QTest::newRow("grand") << QJsonValue(1.5e300);
        QTest::newRow("infini") << QJsonValue(std::numeric_limits<double>::infinity());
        QTest::newRow("texte vide") << QJsonValue(QString());
        QTest::newRow("ascii") << QJsonValue(QStringLiteral("SAINT-MARTIN 2"));
        QTest::newRow("accents") << QJsonValue(QStringLiteral("Médecins généralistes — Ørsted ß"));
        QTest::newRow("guillemets et barres") << QJsonValue(QStringLiteral("a\"b\\c/d"));
        QTest::newRow("contrôles") << QJsonValue(QString::fromUtf16(u"\b\f\n\r\t\x01\x1f\x7f fin"));
        QTest::newRow("trois octets") << QJsonValue(QStringLiteral("€ 中文 \u0800 \uffff"));
        QTest::newRow("paire de substitution") << QJsonValue(QString::fromUtf16(u"😀 x"));
        // A high surrogate with no low surrogate after it is ill-formed UTF-16, and its encoding
        // must still match Qt's.
        QTest::newRow("substitut seul") << QJsonValue(QString(QChar(0xd800)) + QLatin1Char('x'));
        QTest::newRow("tableau vide") << QJsonValue(QJsonArray());
        QTest::newRow("objet vide") << QJsonValue(QJsonObject());
        QTest::newRow("imbriqué") << QJsonValue(
            QJsonObject{{QStringLiteral("b"), QJsonArray{1, QStringLiteral("x")}},
                        {QStringLiteral("a"), QJsonObject{{QStringLiteral("é"), 2.5}}},
                        {QStringLiteral("_c"), QJsonValue::Null}});
    }

    void valeurs() {
        QFETCH(QJsonValue, valeur);
        comparer(valeur);
    }

    // Numbers as a file gives them: "1e3" and "100.0" are doubles to Qt, "100" an integer.
    void nombresLus_data() {
        QTest::addColumn<QByteArray>("texte");
        // 123456789012345678 fits in qint64 while 12345678901234567890 exceeds it; negative zero
        // and the largest and smallest positive doubles are also read from text.
        for (const char* t :
             {"100", "100.0", "1e3", "1E15", "-0", "-0.0", "0.1", "123456789012345678",
              "1.7976931348623157e308", "5e-324", "12345678901234567890"})
            QTest::newRow(t) << QByteArray(t);
    }

    void nombresLus() {
        QFETCH(QByteArray, texte);
        // The brackets turn a bare number into a full document; QVERIFY stops the test before
        // at(0) if parsing failed.
        const QJsonDocument d = QJsonDocument::fromJson("[" + texte + "]");
        QVERIFY(d.isArray());
        comparer(d.array().at(0));
    }
};

QTEST_GUILESS_MAIN(TestJsonTexte)
#include "tst_jsontexte.moc"
