/*
 * Tests the screen helpers. RtfVersChaine and ChaineVersRtf convert between an editor's formatted
 * content and RTF text. MonterElement and DescendreElement move the selected top-level row of a
 * tree. ProfondeurCouleurs reports the colour depth. The RTF tests load text, then check the plain
 * text and the character format at chosen positions, and some write the editor back out to compare
 * the RTF it produces. The row-moving cases are table-driven through deplacer_data.
 */
#include "settings/COption.h"
#include "ui/OutilsEcran.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
// QTextCursor::charFormat gives the format of the character before the cursor, so placing it at
// position + 1 reads the character at `position`; the const_cast only lets the cursor be built on
// a const document.
QTextCharFormat formatDe(const QTextDocument& d, int position) {
    QTextCursor c(const_cast<QTextDocument*>(&d));
    c.setPosition(position + 1);
    return c.charFormat();
}

// Column-0 texts of the top-level items, in display order, for comparing with a QStringList.
QStringList textes(const QTreeWidget& liste) {
    QStringList r;
    for (int i = 0; i < liste.topLevelItemCount(); ++i)
        r.append(liste.topLevelItem(i)->text(0));
    return r;
}
} // namespace

class TestOutilsEcran : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editeurVide();
    void texteSimple();
    void rtfCharge();
    void allerRetour();
    void caracteresHorsPage();
    void deplacer_data();
    void deplacer();
    void profondeurCouleurs();
};

void TestOutilsEcran::editeurVide() {
    QTextEdit e;
    QCOMPARE(RtfVersChaine(&e), QString());
}

void TestOutilsEcran::texteSimple() {
    QTextEdit e;
    // Text without an RTF header is expected to load as plain text, with its braces and backslash
    // kept literally.
    ChaineVersRtf(&e, QStringLiteral("ligne 1\n{non rtf} \\b"));
    QCOMPARE(e.toPlainText(), QStringLiteral("ligne 1\n{non rtf} \\b"));
}

// The default heading sample of level 1 is shown formatted: bold Arial of 14 points.
void TestOutilsEcran::rtfCharge() {
    QTextEdit e;
    ChaineVersRtf(&e, TCDefaultOption().PlanLevelRtfDefaut(1));
    QCOMPARE(e.toPlainText(), QStringLiteral("T*A*V"));
    const QTextCharFormat f = formatDe(*e.document(), 0);
    QCOMPARE(f.fontWeight(), int(QFont::Bold));
    QCOMPARE(f.fontPointSize(), 14.0);
    QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    ChaineVersRtf(&e, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\pict 0102}"
                                     "Caf\\'e9 {\\i cr\\u232?me} \\{x\\}\\par\\par fin\\par}"));
    QCOMPARE(e.toPlainText(), QStringLiteral("Café crème {x}\n\nfin"));
    // "Café " fills positions 0 to 4, so position 5 is the 'c' of "crème" inside the \i group,
    // while position 2 ('f') lies outside it.
    QVERIFY(formatDe(*e.document(), 5).fontItalic());
    QVERIFY(!formatDe(*e.document(), 2).fontItalic());
}

// What an editor holds comes back the same through its RTF text.
void TestOutilsEcran::allerRetour() {
    QTextEdit e;
    QTextCursor c(e.document());
    QTextCharFormat gras;
    gras.setFontWeight(QFont::Bold);
    gras.setFontPointSize(12);
    c.insertText(QStringLiteral("Début "));
    c.insertText(QStringLiteral("gras \\ {accolades}"), gras);
    c.insertBlock();
    QTextCharFormat souligne;
    souligne.setFontUnderline(true);
    souligne.setFontItalic(true);
    c.insertText(QStringLiteral("€ et\ttabulation"), souligne);
    const QString rtf = RtfVersChaine(&e);
    QVERIFY(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252")));
    // In code page 1252 the euro sign is byte 0x80, so it is written as \'80; the tab becomes \tab
    // followed by a space delimiter.
    QVERIFY(rtf.contains(QStringLiteral("\\'80 et\\tab tabulation")));
    QTextEdit relu;
    ChaineVersRtf(&relu, rtf);
    QCOMPARE(relu.toPlainText(), e.toPlainText());
    // "Début " takes positions 0 to 5, so position 7 falls inside the bold 12-point run, and
    // position 1 falls in the normal run.
    QCOMPARE(formatDe(*relu.document(), 7).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatDe(*relu.document(), 7).fontPointSize(), 12.0);
    QCOMPARE(formatDe(*relu.document(), 1).fontWeight(), int(QFont::Normal));
    const int ligne2 = relu.document()->findBlockByNumber(1).position();
    QVERIFY(formatDe(*relu.document(), ligne2).fontUnderline());
    QVERIFY(formatDe(*relu.document(), ligne2).fontItalic());
    // Writing the reloaded editor must reproduce the exact same RTF.
    QCOMPARE(RtfVersChaine(&relu), rtf);
}

void TestOutilsEcran::caracteresHorsPage() {
    QTextEdit e;
    e.setPlainText(QStringLiteral("Ωμέγα"));
    const QString rtf = RtfVersChaine(&e);
    QVERIFY(rtf.contains(QStringLiteral("\\u937?")));
    QTextEdit relu;
    ChaineVersRtf(&relu, rtf);
    QCOMPARE(relu.toPlainText(), QStringLiteral("Ωμέγα"));
}

void TestOutilsEcran::deplacer_data() {
    QTest::addColumn<QStringList>("avant");
    QTest::addColumn<int>("selection"); // -1: none
    QTest::addColumn<bool>("monter");
    QTest::addColumn<QStringList>("apres");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("monter") << abc << 1 << true << QStringList{"b", "a", "c"};
    QTest::newRow("descendre") << abc << 1 << false << QStringList{"a", "c", "b"};
    // The first row cannot go up and the last cannot go down; with no selection, or with a single
    // row, nothing moves.
    QTest::newRow("monter le premier") << abc << 0 << true << abc;
    QTest::newRow("descendre le dernier") << abc << 2 << false << abc;
    QTest::newRow("sans sélection") << abc << -1 << true << abc;
    QTest::newRow("un seul élément") << QStringList{"a"} << 0 << false << QStringList{"a"};
}

void TestOutilsEcran::deplacer() {
    QFETCH(QStringList, avant);
    QFETCH(int, selection);
    QFETCH(bool, monter);
    QFETCH(QStringList, apres);
    QTreeWidget liste;
    for (const QString& t : avant)
        liste.addTopLevelItem(new QTreeWidgetItem(QStringList{t}));
    QTreeWidgetItem* choisi = selection >= 0 ? liste.topLevelItem(selection) : nullptr;
    if (choisi) {
        liste.setCurrentItem(choisi);
        choisi->setSelected(true);
    }
    const bool deplace = monter ? MonterElement(&liste) : DescendreElement(&liste);
    // The move function must report true exactly when the order changed.
    QCOMPARE(deplace, apres != avant);
    QCOMPARE(textes(liste), apres);
    if (choisi) {
        // The moved item stays both the current item and the only selected one.
        QCOMPARE(liste.currentItem(), choisi);
        QCOMPARE(liste.selectedItems(), QList<QTreeWidgetItem*>{choisi});
    }
}

void TestOutilsEcran::profondeurCouleurs() {
    QVERIFY(QGuiApplication::primaryScreen());
    // Requires a primary screen; the result must match that screen's depth.
    QCOMPARE(ProfondeurCouleurs(), QGuiApplication::primaryScreen()->depth());
}

QTEST_MAIN(TestOutilsEcran)
#include "tst_outilsecran.moc"
