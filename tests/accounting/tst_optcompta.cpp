// The two accounting pages on the demo practice, driven as a user would, on every backend: the
// allowed users of the personal page, the acts-key editor with its refused entries, the payment
// modes and the banks of the practice page.

#include "accounting/CRecette.h"
#include "accounting/OptCompta.h"
#include "accounting/OptComptaGlobal.h"
#include "accounting/cCleActe.h"
#include "core/CConnexion.h"
#include "settings/COption.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Returns the item texts of a QListWidget in the order the list shows them.
QStringList textes(const QListWidget& liste) {
    QStringList t;
    for (int i = 0; i < liste.count(); ++i)
        t << liste.item(i)->text();
    return t;
}

// Returns every column text of one tree row, so a row can be compared with a list such as {"Acte
// un", "2,50", "100,00", "1,00"}.
QStringList ligne(const QTreeWidgetItem& item) {
    QStringList t;
    for (int c = 0; c < item.columnCount(); ++c)
        t << item.text(c);
    return t;
}

// Deletes the old content with a real key event and then types the new text, so the field's edit
// signals fire as they would for a user. "12,35" is typed key by key. "Acte renommé" holds é, so
// it goes in through insert.
void saisir(QLineEdit* champ, const QString& texte) {
    champ->selectAll();
    QTest::keyClick(champ, Qt::Key_Delete);
    // The test keyboard types ASCII only; other characters arrive as a paste would.
    bool ascii = true;
    for (QChar c : texte)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(champ, texte);
    else
        champ->insert(texte);
}

// Clicks the centre of the row inside the viewport, so the view's own mouse handling sets both the
// current row and the selection. setCurrentItem is used elsewhere when only the current row
// matters. The row must be visible, which the 900×700 page size allows.
void selectionner(QTreeWidget* liste, int rang) {
    QTreeWidgetItem* item = liste->topLevelItem(rang);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(item).center());
}
} // namespace

// Each test has a _data twin filled by BasesTest::ajouterDonnees, so each test runs once per
// backend row, and preparer reads that row's "base" column.
class TestOptCompta : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void autorisations_data() { BasesTest::ajouterDonnees(); }
    void autorisations();
    void clesPersonnelles_data() { BasesTest::ajouterDonnees(); }
    void clesPersonnelles();
    void saisiesRefusees_data() { BasesTest::ajouterDonnees(); }
    void saisiesRefusees();
    void editionEnCours_data() { BasesTest::ajouterDonnees(); }
    void editionEnCours();
    void valeursGardees_data() { BasesTest::ajouterDonnees(); }
    void valeursGardees();
    void modesReglement_data() { BasesTest::ajouterDonnees(); }
    void modesReglement();
    void clesEnDouble_data() { BasesTest::ajouterDonnees(); }
    void clesEnDouble();
    void banques_data() { BasesTest::ajouterDonnees(); }
    void banques();
    void banqueSansNom_data() { BasesTest::ajouterDonnees(); }
    void banqueSansNom();
    void sansUtilisateur_data() { BasesTest::ajouterDonnees(); }
    void sansUtilisateur();
    void sansSuperviseur_data() { BasesTest::ajouterDonnees(); }
    void sansSuperviseur();

private:
    // The demo practice on a new base of the row's backend, with the session of its first user
    // (none with sansSession).
    bool preparer(bool avecSession = true);
    // The page has no parent and is owned by the unique_ptr. It is resized and shown so that
    // visibility checks and visualItemRect give real geometry.
    template <class T> std::unique_ptr<T> ouvrir() {
        auto page = std::make_unique<T>(m_ctx->contexte(), nullptr);
        page->resize(900, 700);
        page->show();
        return page;
    }
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    int utilisateur() const { return m_ctx->contexte().CodeUtilisateurCourant(); }
    // Rows of a query, one "a|b|c" string per row.
    QStringList lignes(const QString& sql, const QStringList& colonnes);
    QStringList cles(int codeMedecin);

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
};

// Widgets queued for deleteLater are destroyed first, while the context they use still exists. The
// context and then the doubles are released in the reverse order that preparer built them.
void TestOptCompta::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
}

// A false return makes the calling test return at once. When the session cannot open, every error
// and message text is logged to explain why. The message record is emptied at the end so each test
// counts only its own messages.
bool TestOptCompta::preparer(bool avecSession) {
    // The base first: the platform doubles change the environment of the embedded engine.
    m_ctx = TContexteTest::surNouvelleBase(
        *static_cast<QString*>(QTest::qData("base", qMetaTypeId<QString>())));
    if (!m_ctx || !ChargerCabinetDemo(cnx()))
        return false;
    m_doubles = std::make_unique<TDoublesPlateforme>();
    if (avecSession && !OuvrirSessionDemo(m_ctx->contexte())) {
        for (const DemandeErreur& e : messages().erreurs)
            qWarning("%s", qPrintable(e.texte));
        for (const QString& t : messages().textes())
            qWarning("%s", qPrintable(t));
        return false;
    }
    messages().vider();
    return true;
}

// Returns an empty list when the query cannot be opened. Each row becomes its column values joined
// by '|' in the order given, for example "901|Acte renommé|12.35|100|1|0".
QStringList TestOptCompta::lignes(const QString& sql, const QStringList& colonnes) {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(sql, rs))
        return resultat;
    for (; !rs->Eof(); rs->Next()) {
        QStringList l;
        for (const QString& c : colonnes)
            l << rs->AsString(c);
        resultat << l.join(QLatin1Char('|'));
    }
    return resultat;
}

// The keys are ordered by code_cle_acte, so lists taken before and after an apply line up row by
// row.
QStringList TestOptCompta::cles(int codeMedecin) {
    return lignes(QStringLiteral("SELECT * FROM RCT_CLE_ACTE WHERE code_medecin = %1 ORDER BY "
                                 "code_cle_acte")
                      .arg(codeMedecin),
                  {"code_cle_acte", "libelle", "indice", "pourcentage", "base_calcul", "inactif"});
}

// The option's codes (blanks and empty pieces skipped) give the allowed users; the service
// accounts are in neither list; apply writes the codes of the allowed list in its order.
void TestOptCompta::autorisations() {
    // autres keeps users that are neither doctor nor supervisor nor the current user. Three are
    // needed: two to allow and one to move across later.
    if (!preparer())
        return;
    TCMedecins& medecins = m_ctx->contexte().Medecins();
    QList<TCMedecin*> autres;
    for (int i = 0; i < medecins.Count(); ++i) {
        TCMedecin* m = medecins.MedecinByIndex(i);
        if (!m->EstDoctor() && !m->EstSuperviseur() && m->code_medecin != utilisateur())
            autres << m;
    }
    QVERIFY(autres.size() >= 3);
    const auto nom = [](const TCMedecin* m) -> QString {
        return m->nom + QLatin1Char(' ') + m->prenom;
    };
    TCOptionItem* option = m_ctx->contexte().UtilisateurCourant()->OptionChaine(
        QStringLiteral("RECETTTE_ACTIVE"), QString());
    option->valeur_num = 1;
    // The stored string has surrounding blanks, an empty piece and the codes in reverse order. The
    // page must still show both users, sorted by name.
    option->valeur_chaine =
        QStringLiteral(" %1;;%2 ").arg(autres[1]->code_medecin).arg(autres[0]->code_medecin);
    QVERIFY(option->Sauver(true));

    auto page = ouvrir<TfOptCompta>();
    QStringList attendus = {nom(autres[0]), nom(autres[1])};
    attendus.sort();
    QCOMPARE(textes(*page->lbAutorises), attendus);
    const QStringList refuses = textes(*page->lbRefuses);
    // Two users sit on the left, and two more are on neither side. The next loop checks that no
    // shown name starts with "superviseur" or "doctor".
    QCOMPARE(refuses.size() + 2, medecins.Count() - 2);
    QVERIFY(refuses.contains(nom(autres[2])));
    for (const QString& texte : textes(*page->lbAutorises) + refuses)
        QVERIFY2(!texte.toLower().startsWith(QLatin1String("superviseur")) &&
                     !texte.toLower().startsWith(QLatin1String("doctor")),
                 qPrintable(texte));
    QVERIFY(page->chkRecette->isChecked());
    QVERIFY(page->gbAutorisation->isVisible());
    QVERIFY(!page->Modifie());

    // No selection: the message, nothing moves.
    page->bAccept->click();
    // With nothing selected, each arrow gives its own message, right list first, and the page
    // stays unmodified.
    page->bRefuse->click();
    QCOMPARE(messages().textes(),
             (QStringList{"Vous devez sélectionner un utilisateur dans la liste de droite !",
                          "Vous devez sélectionner un utilisateur dans la liste de gauche !"}));
    QVERIFY(!page->Modifie());

    // Allowing a third user, then unticking: the lists hide, the codes stay.
    const QList<QListWidgetItem*> trouves =
        page->lbRefuses->findItems(nom(autres[2]), Qt::MatchExactly);
    QCOMPARE(trouves.size(), 1);
    page->lbRefuses->setCurrentItem(trouves.first());
    page->bAccept->click();
    QVERIFY(page->Modifie());
    QCOMPARE(page->lbAutorises->count(), 3);
    // Unticking hides the lists but keeps the three rows. Valider writes valeur_num 0 and the
    // codes joined by ';' in list order, for example "0|12;7;9".
    page->chkRecette->click();
    QVERIFY(!page->gbAutorisation->isVisible());
    page->Valider();
    QVERIFY(!page->Modifie());
    QStringList codes;
    for (int i = 0; i < page->lbAutorises->count(); ++i)
        codes << page->lbAutorises->item(i)->data(Qt::UserRole).toString();
    QCOMPARE(codes.size(), 3);
    QCOMPARE(lignes(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE code_medecin = %1 AND "
                                   "mnemonique = 'RECETTTE_ACTIVE'")
                        .arg(utilisateur()),
                    {"valeur_num", "valeur_chaine"}),
             QStringList{QStringLiteral("0|") + codes.join(QLatin1Char(';'))});
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
}

// A new key shows its defaults; values typed in French come back as typed after apply and a
// new opening of the page.
void TestOptCompta::clesPersonnelles() {
    if (!preparer())
        return;
    // The page must work on the context's own personal key list (same address). That is why
    // closing the page later leaves that list empty.
    const QStringList avant = cles(utilisateur());
    auto page = ouvrir<TfOptCompta>();
    TccCleActe* cadre = page->ccCleActe;
    QCOMPARE(cadre->lvCle->topLevelItemCount(), avant.size());
    QCOMPARE(&m_ctx->contexte().ClesActesPersonnelles(), &page->Donnees().Cles());

    cadre->bAjouter->click();
    QTreeWidgetItem* nouvelle = cadre->lvCle->topLevelItem(avant.size());
    // A new key shows its defaults with two decimals and a decimal comma.
    QCOMPARE(ligne(*nouvelle), (QStringList{"Nouvelle Clé", "1,00", "100,00", "1,00"}));
    QCOMPARE(nouvelle->data(0, Qt::UserRole + 1).toInt(), TccCleActe::ImageActive);
    QVERIFY(cadre->gbEdition->isVisible());
    QCOMPARE(cadre->eIndice->text(), QStringLiteral("1"));
    QVERIFY(page->Modifie());

    saisir(cadre->eLibelle, QStringLiteral("Acte d'essai"));
    saisir(cadre->eIndice, QStringLiteral("12,35"));
    // "0,1" shows as "0,10" in the row, but the field keeps "0,1" when the key is opened again.
    // The base stores 0.1 with a dot, and a key switched off is stored with inactif -1.
    saisir(cadre->ePourcentage, QStringLiteral("0,1"));
    saisir(cadre->eBaseCalcul, QStringLiteral("99,99"));
    cadre->bApplyChange->click();
    QCOMPARE(ligne(*nouvelle), (QStringList{"Acte d'essai", "12,35", "0,10", "99,99"}));
    // Switched off by a double-click.
    Q_EMIT cadre->lvCle->itemDoubleClicked(nouvelle, 0);
    QCOMPARE(nouvelle->data(0, Qt::UserRole + 1).toInt(), TccCleActe::ImageInactive);
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY(!cadre->Change);
    const QStringList apres = cles(utilisateur());
    QCOMPARE(apres.size(), avant.size() + 1);
    QVERIFY2(apres.last().endsWith(QStringLiteral("|Acte d'essai|12.35|0.1|99.99|-1")),
             qPrintable(apres.last()));

    // Closed, the page is freed by Qt and the personal list emptied.
    page->close();
    // The page deletes itself once closed, so release stops the unique_ptr from deleting it again.
    // Flushing DeferredDelete runs that deletion before the count is checked.
    page.release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_ctx->contexte().ClesActesPersonnelles().Count(), 0);
    page = ouvrir<TfOptCompta>();
    cadre = page->ccCleActe;
    const QList<QTreeWidgetItem*> trouvees =
        cadre->lvCle->findItems(QStringLiteral("Acte d'essai"), Qt::MatchExactly);
    QCOMPARE(trouvees.size(), 1);
    cadre->lvCle->setCurrentItem(trouvees.first());
    QCOMPARE(cadre->eIndice->text(), QStringLiteral("12,35"));
    QCOMPARE(cadre->ePourcentage->text(), QStringLiteral("0,1"));
    QCOMPARE(cadre->eBaseCalcul->text(), QStringLiteral("99,99"));
}

// Wrong decimals, a label another key has, the delete of a stored key: a message each, the key
// as it was, the rows unchanged after apply. A key never stored goes without a trace.
void TestOptCompta::saisiesRefusees() {
    if (!preparer())
        return;
    // Pre-increment gives the two keys codes 901 and 902. Each has indice 2.5, pourcentage 100 and
    // base_calcul 1.
    int code = 900;
    for (const char* libelle : {"Acte un", "Acte deux"})
        cnx().Execute(QStringLiteral("INSERT INTO RCT_CLE_ACTE (code_cle_acte, code_medecin, "
                                     "code_cac, libelle, indice, pourcentage, base_calcul, "
                                     "inactif) VALUES (:c, :m, 0, :l, 2.5, 100, 1, 0)"),
                      false,
                      {{QStringLiteral("c"), ++code},
                       {QStringLiteral("m"), utilisateur()},
                       {QStringLiteral("l"), QString::fromUtf8(libelle)}});
    const QStringList avant = cles(utilisateur());
    auto page = ouvrir<TfOptCompta>();
    TccCleActe* cadre = page->ccCleActe;
    const QList<QTreeWidgetItem*> trouvees =
        cadre->lvCle->findItems(QStringLiteral("Acte un"), Qt::MatchExactly);
    QCOMPARE(trouvees.size(), 1);
    QTreeWidgetItem* item = trouvees.first();
    const QStringList montree = ligne(*item);
    QCOMPARE(montree, (QStringList{"Acte un", "2,50", "100,00", "1,00"}));

    const QList<QPair<QLineEdit*, QString>> champs = {{cadre->eIndice, "Indice"},
                                                      {cadre->ePourcentage, "Pourcentage"},
                                                      {cadre->eBaseCalcul, "Base calcul"}};
    // Fifteen attempts: three fields times five bad texts. Each attempt reselects and cancels
    // first, so the fields hold the stored values and only one field is wrong. The expected
    // message comes from DecimalFr::Lire itself, which must also reject each text.
    for (const auto& [champ, nomChamp] : champs)
        for (const QString& texte :
             {QStringLiteral("12.5"), QStringLiteral("12,5€"), QStringLiteral("-3"),
              QStringLiteral("abc"), QStringLiteral("12345678901234567890")}) {
            cadre->lvCle->setCurrentItem(item);
            cadre->bCancelChange->click();
            saisir(champ, texte);
            messages().vider();
            cadre->bApplyChange->click();
            double v = 0;
            QString attendu;
            QVERIFY(!DecimalFr::Lire(texte, nomChamp, v, attendu));
            QCOMPARE(messages().textes(), QStringList{attendu});
            QCOMPARE(ligne(*item), montree);
        }
    cadre->bCancelChange->click();
    // After cancelling, the field shows 2.5 as "2,5" with no padding, while the row shows "2,50".
    QCOMPARE(cadre->eIndice->text(), QStringLiteral("2,5"));

    // The label of the other key, in another case: the question, and "Non" keeps the key as it
    // was.
    messages().vider();
    // "acte DEUX" clashes with "Acte deux" without regard to case. The "Non" reply is queued
    // before the click that asks the question.
    saisir(cadre->eLibelle, QStringLiteral("acte DEUX"));
    messages().reponses.enqueue(MsgResultat::Non);
    cadre->bApplyChange->click();
    QCOMPARE(messages().textes(),
             QStringList{"Une autre clé porte déjà le libellé « acte DEUX ».\r\nGarder ce "
                         "libellé ?"});
    QCOMPARE(messages().messages[0].drapeaux, int(MsgFlag::OuiNon | MsgFlag::Question));
    QCOMPARE(ligne(*item), montree);

    // Leaving the row with a wrong value: the message, the key unchanged.
    saisir(cadre->eLibelle, QStringLiteral("Acte un"));
    saisir(cadre->eIndice, QStringLiteral("12.5"));
    messages().vider();
    cadre->lvCle->clearSelection();
    QCOMPARE(messages().messages.size(), 1);
    QCOMPARE(ligne(*item), montree);
    QVERIFY(!cadre->gbEdition->isVisible());

    // Delete: a stored key stays, a new one goes.
    messages().vider();
    // A stored key refuses deletion and the row count stays the same. An added key that is deleted
    // right away leaves both the tree and Donnees().Cles(), whose counts match again.
    const int nombre = cadre->lvCle->topLevelItemCount();
    cadre->lvCle->setCurrentItem(item);
    cadre->bSupprimer->click();
    QCOMPARE(messages().textes(),
             QStringList{"Désolé ! Il est impossible de supprimer une clé validée.\r\nVous "
                         "pouvez seulement la désactiver (double-clic sur l'item)"});
    QCOMPARE(cadre->lvCle->topLevelItemCount(), nombre);
    cadre->bAjouter->click();
    QCOMPARE(cadre->lvCle->topLevelItemCount(), nombre + 1);
    cadre->bSupprimer->click();
    QCOMPARE(cadre->lvCle->topLevelItemCount(), nombre);
    QCOMPARE(page->Donnees().Cles().Count(), nombre);
    QVERIFY(!cadre->gbEdition->isVisible());

    page->Valider();
    QCOMPARE(cles(utilisateur()), avant);
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));

    // Two new keys left with the label they were given: no question, both are written.
    cadre->bAjouter->click();
    cadre->bAjouter->click();
    messages().vider();
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY(messages().messages.isEmpty());
    QVERIFY(!page->Modifie());
    QStringList neuves = cles(utilisateur());
    QCOMPARE(neuves.size(), avant.size() + 2);
    for (const QString& stockee : avant)
        QVERIFY2(neuves.removeOne(stockee), qPrintable(stockee));
    for (const QString& neuve : neuves)
        QVERIFY2(neuve.endsWith(QStringLiteral("|Nouvelle Clé|1|100|1|0")), qPrintable(neuve));
}

// The practice's keys share labels (one of them inactive): moving a bank, renaming nothing,
// saves; a label typed that another key has is kept when the user says "Oui".
void TestOptCompta::clesEnDouble() {
    if (!preparer())
        return;
    TCMedecin* superviseur = m_ctx->contexte().Medecins().Superviseur();
    QVERIFY(superviseur);
    const int code = superviseur->code_medecin;
    // "Visite" and "VISITE " (the inactive one, -1) match "Acte" in nothing but differ only by
    // case and a trailing blank. The apply must rewrite them without asking.
    const QList<QPair<int, QString>> stockees = {{931, QStringLiteral("Visite")},
                                                 {932, QStringLiteral("VISITE ")},
                                                 {933, QStringLiteral("Acte")}};
    for (const auto& [cle, libelle] : stockees)
        cnx().Execute(QStringLiteral("INSERT INTO RCT_CLE_ACTE (code_cle_acte, code_medecin, "
                                     "code_cac, libelle, indice, pourcentage, base_calcul, "
                                     "inactif) VALUES (:c, :m, 0, :l, 1, 100, 1, :i)"),
                      false,
                      {{QStringLiteral("c"), cle},
                       {QStringLiteral("m"), code},
                       {QStringLiteral("l"), libelle},
                       {QStringLiteral("i"), cle == 932 ? -1 : 0}});
    const QStringList avant = cles(code);
    const QString sqlBanques =
        QStringLiteral("SELECT * FROM RCT_BANQUE ORDER BY ordre, raison_sociale");
    const QStringList colonnesBanques = {"code_banque", "raison_sociale", "ordre", "inactif"};
    const QStringList banquesAvant = lignes(sqlBanques, colonnesBanques);
    QVERIFY(banquesAvant.size() >= 2);

    auto page = ouvrir<TfOptComptaGlobal>();
    TccCleActe* cadre = page->ccCleActe;
    // The key whose label ends with a blank is shown, then left: a change of the frame, so every
    // key is written back, each as it was.
    QTreeWidgetItem* visite =
        cadre->lvCle->findItems(QStringLiteral("VISITE "), Qt::MatchExactly).value(0);
    QVERIFY(visite);
    selectionner(cadre->lvCle, cadre->lvCle->indexOfTopLevelItem(visite));
    QCOMPARE(cadre->eLibelle->text(), QStringLiteral("VISITE "));
    // Leaving the key row by switching tabs and moving bank 1 up makes the page modified. Valider
    // must then save the keys unchanged and show no message.
    page->PageControl1->setCurrentIndex(2);
    selectionner(page->lvBanque, 1);
    page->bBanqueUp->click();
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY2(messages().messages.isEmpty(), qPrintable(messages().textes().value(0)));
    QVERIFY(!page->Modifie());
    QCOMPARE(cles(code), avant);
    // The expected banks are row 1 moved to the top and ordre renumbered from 1 in list order. For
    // example, A|1 and B|2 become B|1 and A|2.
    QStringList banquesAttendues = banquesAvant;
    banquesAttendues.move(1, 0);
    for (int i = 0; i < banquesAttendues.size(); ++i) {
        QStringList l = banquesAttendues[i].split(QLatin1Char('|'));
        l[2] = QString::number(i + 1);
        banquesAttendues[i] = l.join(QLatin1Char('|'));
    }
    QCOMPARE(lignes(sqlBanques, colonnesBanques), banquesAttendues);

    // "Acte" renamed "visite": the question, "Oui" keeps it.
    page->PageControl1->setCurrentIndex(0);
    QTreeWidgetItem* acte =
        cadre->lvCle->findItems(QStringLiteral("Acte"), Qt::MatchExactly).value(0);
    QVERIFY(acte);
    cadre->lvCle->setCurrentItem(acte);
    saisir(cadre->eLibelle, QStringLiteral("visite"));
    messages().vider();
    // With "Oui" queued, the clashing label is kept. After the apply only row 933 differs from
    // before.
    messages().reponses.enqueue(MsgResultat::Oui);
    cadre->bApplyChange->click();
    QCOMPARE(messages().textes(),
             QStringList{"Une autre clé porte déjà le libellé « visite ».\r\nGarder ce "
                         "libellé ?"});
    QCOMPARE(acte->text(0), QStringLiteral("visite"));
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QStringList attendu = avant;
    attendu.replace(attendu.indexOf(QStringLiteral("933|Acte|1|100|1|0")),
                    QStringLiteral("933|visite|1|100|1|0"));
    QCOMPARE(cles(code), attendu);
}

// Stored values the fields cannot show exactly (six decimals, a negative value) stay as they are
// when only the label is changed.
// What is still in the edit fields when the page is applied goes in with it, as "App&liquer"
// of the frame would have put it: typing marks the page modified, "&Fermer" writes it; a wrong
// value stops the apply with its message and nothing is written.
void TestOptCompta::editionEnCours() {
    if (!preparer())
        return;
    cnx().Execute(QStringLiteral("INSERT INTO RCT_CLE_ACTE (code_cle_acte, code_medecin, code_cac, "
                                 "libelle, indice, pourcentage, base_calcul, inactif) VALUES "
                                 "(901, :m, 0, 'Acte un', 2.5, 100, 1, 0)"),
                  false, {{QStringLiteral("m"), utilisateur()}});
    const QString avant = cles(utilisateur()).join(QLatin1Char('\n'));
    auto page = ouvrir<TfOptCompta>();
    TccCleActe* cadre = page->ccCleActe;
    QTreeWidgetItem* item =
        cadre->lvCle->findItems(QStringLiteral("Acte un"), Qt::MatchExactly).value(0);
    QVERIFY(item);
    cadre->lvCle->setCurrentItem(item);
    // Loading the row into the fields must not count as a change, so the flag is reset before
    // typing starts.
    page->SetModifie(false);

    saisir(cadre->eIndice, QStringLiteral("12.5"));
    QVERIFY(page->Modifie());
    // A bad indice stops bExAppliquer with Lire's message, and the base stays exactly as before.
    page->bExAppliquer->click();
    double v = 0;
    QString attendu;
    QVERIFY(!DecimalFr::Lire(QStringLiteral("12.5"), QStringLiteral("Indice"), v, attendu));
    QCOMPARE(messages().textes(), QStringList{attendu});
    QCOMPARE(cles(utilisateur()).join(QLatin1Char('\n')), avant);

    saisir(cadre->eIndice, QStringLiteral("12,35"));
    saisir(cadre->eLibelle, QStringLiteral("Acte renommé"));
    messages().vider();
    // Closing applies the valid text still in the fields without any message. Row 901 gets the new
    // label and indice 12.35.
    page->bExClose->click();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY(messages().messages.isEmpty());
    const QStringList apres = cles(utilisateur());
    QVERIFY2(apres.contains(QStringLiteral("901|Acte renommé|12.35|100|1|0")),
             qPrintable(apres.join(QLatin1Char('\n'))));
}

void TestOptCompta::valeursGardees() {
    if (!preparer())
        return;
    cnx().Execute(QStringLiteral("INSERT INTO RCT_CLE_ACTE (code_cle_acte, code_medecin, code_cac, "
                                 "libelle, indice, pourcentage, base_calcul, inactif) VALUES "
                                 "(950, :m, 0, 'Ancienne', 1.123456, -3, 1, 0)"),
                  false, {{QStringLiteral("m"), utilisateur()}});
    auto page = ouvrir<TfOptCompta>();
    TccCleActe* cadre = page->ccCleActe;
    const QList<QTreeWidgetItem*> trouvees =
        cadre->lvCle->findItems(QStringLiteral("Ancienne"), Qt::MatchExactly);
    QCOMPARE(trouvees.size(), 1);
    cadre->lvCle->setCurrentItem(trouvees.first());
    // The field shows 1.123456 as "1,12346" and the row shows it as "1,12". Renaming alone must
    // still store 1.123456 and -3, not values read back from those texts.
    QCOMPARE(cadre->eIndice->text(), QStringLiteral("1,12346"));
    QCOMPARE(cadre->ePourcentage->text(), QStringLiteral("-3"));
    saisir(cadre->eLibelle, QStringLiteral("Renommee"));
    cadre->bApplyChange->click();
    QCOMPARE(ligne(*trouvees.first()), (QStringList{"Renommee", "1,12", "-3,00", "1,00"}));
    page->Valider();
    QVERIFY2(messages().messages.isEmpty(), qPrintable(messages().textes().value(0)));
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY(cles(utilisateur()).contains(QStringLiteral("950|Renommee|1.123456|-3|1|0")));
}

// The modes tab loads when first shown; a label too long, the delete of a stored mode and the
// delete without selection give their message; a new mode is inserted at the end.
void TestOptCompta::modesReglement() {
    if (!preparer())
        return;
    const QString sqlModes =
        QStringLiteral("SELECT * FROM RCT_MODE_REGLEMENT ORDER BY code_mode_reglement");
    const QStringList colonnes = {"code_mode_reglement", "libelle", "ordre", "inactif"};
    const QStringList avant = lignes(sqlModes, colonnes);
    auto page = ouvrir<TfOptComptaGlobal>();
    TCMedecin* superviseur = m_ctx->contexte().Medecins().Superviseur();
    QVERIFY(superviseur);
    // The key list is filled for the supervisor when the page opens. The modes list stays empty
    // until its tab is shown.
    QCOMPARE(page->ccCleActe->lvCle->topLevelItemCount(), cles(superviseur->code_medecin).size());
    QCOMPARE(page->lvModeReglement->topLevelItemCount(), 0);
    page->PageControl1->setCurrentIndex(1);
    QTreeWidget* lv = page->lvModeReglement;
    QCOMPARE(lv->topLevelItemCount(), avant.size());
    QVERIFY(!page->Modifie());

    QTreeWidgetItem* premier = lv->topLevelItem(0);
    const QString libelle = premier->text(0);
    // A 51-character label is refused as soon as it is set: the message appears, the old text
    // comes back and the page stays unmodified.
    premier->setText(0, QString(51, QLatin1Char('x')));
    QCOMPARE(messages().textes(), QStringList{"Ce nouveau libellé est trop long !!"});
    QCOMPARE(premier->text(0), libelle);
    QVERIFY(!page->Modifie());

    messages().vider();
    lv->clearSelection();
    // The first click has no selection and the second picks a stored mode, giving the two messages
    // in that order.
    page->bStdSupprimer->click();
    selectionner(lv, 0);
    page->bStdSupprimer->click();
    QCOMPARE(messages().textes(),
             (QStringList{"Vous devez préalablement sélectionner l'élément à supprimer !",
                          "Il est impossible de supprimer un élément prédédement "
                          "sauvegardé.\r\nEn effet ce dernier est succeptible d'être utilisé "
                          "dans une des recettes.\r\nDouble-cliquez sur l'élément pour lui "
                          "mettre le statut inactif."}));
    QCOMPARE(lv->topLevelItemCount(), avant.size());

    // Two modes are added with defaults "nouveau libellé" and "0", and the second is deleted. The
    // one kept is renamed and must be stored last with ordre avant.size()+1.
    page->bStdAjouter->click();
    page->bStdAjouter->click();
    QCOMPARE(lv->topLevelItemCount(), avant.size() + 2);
    QTreeWidgetItem* nouveau = lv->topLevelItem(avant.size());
    QCOMPARE(ligne(*nouveau), (QStringList{"nouveau libellé", "0"}));
    selectionner(lv, avant.size() + 1);
    page->bStdSupprimer->click();
    QCOMPARE(lv->topLevelItemCount(), avant.size() + 1);
    nouveau->setText(0, QStringLiteral("Chèque emploi service"));
    // The first mode goes down one place and is switched off.
    selectionner(lv, 0);
    page->bDown->click();
    QCOMPARE(lv->topLevelItem(1)->text(0), libelle);
    Q_EMIT lv->itemDoubleClicked(lv->topLevelItem(1), 0);
    QCOMPARE(lv->topLevelItem(1)->data(0, Qt::UserRole + 1).toInt(),
             TfOptComptaGlobal::ImageInactif);
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    const QStringList apres = lignes(sqlModes, colonnes);
    QCOMPARE(apres.size(), avant.size() + 1);
    // After saving, column 1 of the new row holds its stored code, which is also the first field
    // of the last row.
    QCOMPARE(apres.last(), nouveau->text(1) +
                               QStringLiteral("|Chèque emploi service|%1|0").arg(avant.size() + 1));
    QVERIFY(nouveau->text(1).toInt() > 0);
    // Single quotes in the label are doubled so it fits the SQL literal. The moved mode is stored
    // with ordre 2 and inactif -1.
    QCOMPARE(lignes(QStringLiteral("SELECT * FROM RCT_MODE_REGLEMENT WHERE libelle = '%1'")
                        .arg(QString(libelle).replace(QLatin1Char('\''), QLatin1String("''"))),
                    {"ordre", "inactif"}),
             QStringList{"2|-1"});
}

// The third of five banks moved to the top is stored with rank 1 and the former first two with
// 2 and 3; a name the user empties is refused; a bank cannot be deleted.
void TestOptCompta::banques() {
    if (!preparer())
        return;
    const QString sql = QStringLiteral("SELECT * FROM RCT_BANQUE ORDER BY ordre, raison_sociale");
    const QStringList colonnes = {"raison_sociale", "ville", "ordre", "inactif"};
    const QStringList avant = lignes(sql, colonnes);
    // Five banks are needed so the third can climb two places past two others.
    QVERIFY(avant.size() >= 5);
    auto page = ouvrir<TfOptComptaGlobal>();
    page->PageControl1->setCurrentIndex(2);
    QTreeWidget* lv = page->lvBanque;
    QCOMPARE(lv->topLevelItemCount(), avant.size());
    const QString troisieme = lv->topLevelItem(2)->text(0);

    selectionner(lv, 2);
    QVERIFY(page->gbBanque->isVisible());
    QCOMPARE(page->eRaisonSociale->text(), troisieme);
    // A name of blanks only is refused, and the message quotes the name the bank keeps.
    saisir(page->eRaisonSociale, QStringLiteral("  "));
    page->bApplyChange->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("La raison sociale de la banque ne peut pas être "
                                        "vide.\r\nLa banque garde son nom « ") +
                         troisieme + QStringLiteral(" ».")});
    QCOMPARE(lv->topLevelItem(2)->text(0), troisieme);
    page->bCancelChange->click();
    // The delete button leaves every bank in place.
    page->bBanqueSupprimer->click();
    QCOMPARE(lv->topLevelItemCount(), avant.size());
    saisir(page->eRaisonSociale, troisieme);

    // Two moves up bring the third bank to the top, still selected. A new bank is then added with
    // "Nouvelle banque", an empty town and "0".
    page->bBanqueUp->click();
    page->bBanqueUp->click();
    QCOMPARE(lv->topLevelItem(0)->text(0), troisieme);
    QVERIFY(lv->topLevelItem(0)->isSelected());
    page->bAjouter->click();
    QCOMPARE(ligne(*lv->topLevelItem(avant.size())), (QStringList{"Nouvelle banque", "", "0"}));
    page->Valider();
    QVERIFY2(messages().erreurs.size() == 0, qPrintable(messages().erreurs.value(0).texte));
    QStringList attendu = avant;
    attendu.move(2, 0);
    // The expected rows follow list order, with ordre renumbered from 1 and the new bank last at
    // avant.size()+1. Its third column, "0" before the apply, is positive afterwards.
    for (int i = 0; i < attendu.size(); ++i) {
        QStringList l = attendu[i].split(QLatin1Char('|'));
        l[2] = QString::number(i + 1);
        attendu[i] = l.join(QLatin1Char('|'));
    }
    attendu << QStringLiteral("Nouvelle banque||%1|0").arg(avant.size() + 1);
    QCOMPARE(lignes(sql, colonnes), attendu);
    QVERIFY(lv->topLevelItem(avant.size())->text(2).toInt() > 0);
}

// A bank stored without a name keeps it: its town is changed and saved, no message; the other
// banks are written as they were.
void TestOptCompta::banqueSansNom() {
    if (!preparer())
        return;
    // With ordre 0 and an empty name, this bank sorts first in both the query and the list.
    cnx().Execute(QStringLiteral("INSERT INTO RCT_BANQUE (code_banque, raison_sociale, ville, "
                                 "ordre, inactif) VALUES (990, '', 'ARLON', 0, 0)"),
                  false);
    const QString sql = QStringLiteral("SELECT * FROM RCT_BANQUE ORDER BY ordre, raison_sociale");
    const QStringList colonnes = {"code_banque", "raison_sociale", "ville", "ordre", "inactif"};
    const QStringList avant = lignes(sql, colonnes);
    QCOMPARE(avant.first(), QStringLiteral("990||ARLON|0|0"));
    auto page = ouvrir<TfOptComptaGlobal>();
    page->PageControl1->setCurrentIndex(2);
    QTreeWidget* lv = page->lvBanque;
    QCOMPARE(lv->topLevelItem(0)->text(0), QString());
    selectionner(lv, 0);
    QCOMPARE(page->eRaisonSociale->text(), QString());
    // Only the town is changed. The empty name the bank already had draws no message, unlike a
    // name the user empties.
    saisir(page->eVille, QStringLiteral("MONS"));
    page->bApplyChange->click();
    QVERIFY2(messages().messages.isEmpty(), qPrintable(messages().textes().value(0)));
    QCOMPARE(lv->topLevelItem(0)->text(1), QStringLiteral("MONS"));
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QStringList attendu = avant;
    // Here ordre is column 3 because code_banque is also read. Every bank is renumbered from 1 in
    // list order.
    for (int i = 0; i < attendu.size(); ++i) {
        QStringList l = attendu[i].split(QLatin1Char('|'));
        l[3] = QString::number(i + 1);
        attendu[i] = l.join(QLatin1Char('|'));
    }
    attendu[0] = QStringLiteral("990||MONS|1|0");
    QCOMPARE(lignes(sql, colonnes), attendu);
}

// Without a user named "superviseur": the error, the keys frame disabled, the modes still
// editable.
void TestOptCompta::sansSuperviseur() {
    if (!preparer(false))
        return;
    // All three spellings are renamed, so no supervisor can be found before the page opens.
    cnx().Execute(QStringLiteral("UPDATE GLB_MEDECIN SET nom = 'Ancien' WHERE nom = "
                                 "'SUPERVISEUR' OR nom = 'superviseur' OR nom = 'Superviseur'"),
                  false);
    QVERIFY(!m_ctx->contexte().Medecins().Superviseur());
    auto page = ouvrir<TfOptComptaGlobal>();
    // Exactly one error is logged, at FormShow. The keys frame is disabled and empty, while the
    // modes tab still fills and allows adding.
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TfOptComptaGlobal.FormShow"));
    QVERIFY2(messages().erreurs[0].texte.endsWith(
                 QStringLiteral("ERREUR Interne : Impossible de déterminer le superviseur\r\n"
                                "Les options ne seront pas accessible.")),
             qPrintable(messages().erreurs[0].texte));
    QVERIFY(!page->ccCleActe->isEnabled());
    QCOMPARE(page->ccCleActe->lvCle->topLevelItemCount(), 0);
    page->PageControl1->setCurrentIndex(1);
    QVERIFY(page->lvModeReglement->topLevelItemCount() > 0);
    QVERIFY(page->bStdAjouter->isEnabled());
}

// Before any login the personal page has nothing to show and writes nothing.
void TestOptCompta::sansUtilisateur() {
    if (!preparer(false))
        return;
    // Counting every row shows that ticking and applying without a logged-in user adds no option
    // row.
    const QString sql = QStringLiteral("SELECT count(*) AS n FROM OPT_PARAM_MEDECIN");
    const QStringList avant = lignes(sql, {"n"});
    auto page = ouvrir<TfOptCompta>();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QCOMPARE(page->ccCleActe->lvCle->topLevelItemCount(), 0);
    QVERIFY(!page->chkRecette->isChecked());
    page->chkRecette->click();
    page->Valider();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QCOMPARE(lignes(sql, {"n"}), avant);
}

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestOptCompta)
#include "tst_optcompta.moc"
