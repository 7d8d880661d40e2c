// Access lists: ACL_MEDECIN entries, the two-list frame and the personal page, on every backend.

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ListesTest.h"
#include "support/ServiceMessagesScripte.h"
#include "users/CAcl.h"
#include "users/CMedecin.h"
#include "users/OptAclIndividuelle.h"
#include "users/caACL.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QString kSansDroite =
    QStringLiteral("Vous devez d'abord sélectionner un élément dans la liste de droite.");
const QString kSansGauche =
    QStringLiteral("Vous devez d'abord sélectionner un élément dans la liste de gauche.");
const QString kRequeteAcl = QStringLiteral(
    "SELECT code_acl_medecin, code_medecin, code_medauth, code_groupe FROM ACL_MEDECIN "
    "ORDER BY code_acl_medecin");

void choisir(QTreeWidget* liste, const QString& texte) {
    const QList<QTreeWidgetItem*> trouves = liste->findItems(texte, Qt::MatchExactly);
    QVERIFY2(trouves.size() == 1, qPrintable(texte));
    liste->setCurrentItem(trouves.first());
}
} // namespace

class TestAcl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        m_ctx.reset();
        m_doubles.reset();
    }

    void charger_data() { BasesTest::ajouterDonnees(); }
    void charger();
    void listes_data() { BasesTest::ajouterDonnees(); }
    void listes();
    void refusAccepteSansEcriture_data() { BasesTest::ajouterDonnees(); }
    void refusAccepteSansEcriture();
    void refusPuisAccepteDeNouveau_data() { BasesTest::ajouterDonnees(); }
    void refusPuisAccepteDeNouveau();
    void echecSauvegarde_data() { BasesTest::ajouterDonnees(); }
    void echecSauvegarde();
    void page_data() { BasesTest::ajouterDonnees(); }
    void page();

private:
    bool ouvrir();
    void insererMedecin(int code, const QString& nom, const QString& prenom, int inactif = 0);
    void insererAcl(int code, int medecin, const QVariant& medauth, const QVariant& groupe);
    // Owner 5 with entries for 3 (key 10), for a user who is gone (11) and a group entry (12);
    // owner 4 with an entry for 5 (13).
    void preparer();
    QStringList lignes() { return LignesRequete(cnx(), kRequeteAcl); }

    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
};

bool TestAcl::ouvrir() {
    QFETCH(QString, base);
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = TContexteTest::surNouvelleBase(base);
    return m_ctx != nullptr;
}

void TestAcl::insererMedecin(int code, const QString& nom, const QString& prenom, int inactif) {
    cnx().Execute(QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, code_groupe, "
                                 "inactif) VALUES (:code, :nom, :prenom, 0, :inactif)"),
                  false,
                  {{QStringLiteral("code"), code},
                   {QStringLiteral("nom"), nom},
                   {QStringLiteral("prenom"), prenom},
                   {QStringLiteral("inactif"), inactif}});
}

void TestAcl::insererAcl(int code, int medecin, const QVariant& medauth, const QVariant& groupe) {
    const QVariant nul(QMetaType::fromType<int>());
    cnx().Execute(QStringLiteral("INSERT INTO ACL_MEDECIN (code_acl_medecin, code_medecin, "
                                 "code_medauth, code_groupe) VALUES (:c, :m, :a, :g)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("m"), medecin},
                   {QStringLiteral("a"), medauth.isValid() ? medauth : nul},
                   {QStringLiteral("g"), groupe.isValid() ? groupe : nul}});
}

void TestAcl::preparer() {
    insererMedecin(1, QStringLiteral("superviseur"), QString());
    insererMedecin(2, QStringLiteral("Doctor"), QString());
    insererMedecin(3, QStringLiteral("DUPONT"), QStringLiteral("Jean"));
    insererMedecin(4, QStringLiteral("MARTIN"), QStringLiteral("  Anne   Marie "));
    insererMedecin(5, QStringLiteral("LEGRAND"), QStringLiteral("Paul"));
    insererMedecin(6, QStringLiteral("ANCIEN"), QStringLiteral("Léon"), 1);
    insererMedecin(7, QStringLiteral("O'HARA \\ 100%"), QStringLiteral("Zoé"));
    insererAcl(10, 5, 3, 0);
    insererAcl(11, 5, 99, QVariant());
    insererAcl(12, 5, QVariant(), 2);
    insererAcl(13, 4, 5, 0);
    // Keys drawn by the program come after the rows written here.
    if (m_ctx->base()->firebird())
        cnx().GenerateurFix(QStringLiteral("GACL_MEDECIN"), 100);
    else
        cnx().Execute(QStringLiteral("ALTER TABLE ACL_MEDECIN AUTO_INCREMENT = 101"), false);
}

void TestAcl::charger() {
    if (!ouvrir())
        return;
    preparer();
    TCAclMedecin acl(cnx());
    QVERIFY(acl.ChargerDroitSurMedecin(5, true));
    QCOMPARE(acl.code_medecin, 5);
    QCOMPARE(acl.Count(), 3);
    QList<QList<int>> lus;
    for (int i = 0; i < acl.Count(); ++i) {
        const TCAclItem* a = acl.Item(i);
        lus.append({a->code_acl, a->code_medecin, a->code_medauth, a->code_groupe});
        QVERIFY(!a->Supprime);
    }
    std::sort(lus.begin(), lus.end());
    QCOMPARE(lus, (QList<QList<int>>{{10, 5, 3, 0}, {11, 5, 99, 0}, {12, 5, 0, 2}}));
    QVERIFY(acl.EstAutorise(3));
    QVERIFY(acl.EstAutorise(99));
    QVERIFY(!acl.EstAutorise(4));
    QVERIFY(!acl.EstAutorise(5));

    // Loading again appends.
    QVERIFY(acl.ChargerDroitSurMedecin(5, false));
    QCOMPARE(acl.Count(), 6);

    // A user with no entry: empty; applying writes nothing.
    TCAclMedecin vide(cnx());
    QVERIFY(vide.ChargerDroitSurMedecin(3, true));
    QCOMPARE(vide.Count(), 0);
    const QStringList avant = lignes();
    QVERIFY(vide.Sauvegarder(true));
    QCOMPARE(lignes(), avant);
    QVERIFY(messages().textes().isEmpty());
    QVERIFY(messages().erreurs.isEmpty());
}

void TestAcl::listes() {
    if (!ouvrir())
        return;
    preparer();
    TCMedecins medecins(cnx());
    TCAclMedecin acl(cnx());
    QVERIFY(acl.ChargerDroitSurMedecin(5, true));
    TccACL cadre(medecins);
    cadre.Initialiser(&acl);
    // The entry for a user who is gone and the group entry are not shown; the service accounts
    // never; the owner and the inactive user are offered.
    QCOMPARE(TextesColonne(cadre.lvAutorises), QStringList{QStringLiteral("DUPONT Jean")});
    QCOMPARE(
        TextesColonne(cadre.lvUtilisateurs),
        (QStringList{QStringLiteral("ANCIEN Léon"), QStringLiteral("LEGRAND Paul"),
                     QStringLiteral("MARTIN Anne Marie"), QStringLiteral("O'HARA \\ 100% Zoé")}));

    // No selection: the message, nothing moves.
    int changes = 0;
    cadre.OnChange = [&changes] { ++changes; };
    cadre.bAccept->click();
    cadre.bRefuse->click();
    QCOMPARE(messages().textes(), (QStringList{kSansDroite, kSansGauche}));
    QCOMPARE(changes, 0);
    QCOMPARE(acl.Count(), 3);

    // Initialiser forgets the change event.
    cadre.Initialiser(&acl);
    QVERIFY(!cadre.OnChange);
}

// Refusing an entry accepted in the same visit leaves no trace; the rows stay as they were.
void TestAcl::refusAccepteSansEcriture() {
    if (!ouvrir())
        return;
    preparer();
    const QStringList avant = lignes();
    TCMedecins medecins(cnx());
    TCAclMedecin acl(cnx());
    QVERIFY(acl.ChargerDroitSurMedecin(5, true));
    TccACL cadre(medecins);
    cadre.Initialiser(&acl);
    int changes = 0;
    cadre.OnChange = [&changes] { ++changes; };

    choisir(cadre.lvUtilisateurs, QStringLiteral("O'HARA \\ 100% Zoé"));
    cadre.bAccept->click();
    QCOMPARE(changes, 1);
    QCOMPARE(acl.Count(), 4);
    QVERIFY(acl.EstAutorise(7));
    QCOMPARE(TextesColonne(cadre.lvAutorises),
             (QStringList{QStringLiteral("DUPONT Jean"), QStringLiteral("O'HARA \\ 100% Zoé")}));
    const TCAclItem* neuf = acl.Item(3);
    QCOMPARE(neuf->code_acl, 0);
    QCOMPARE(neuf->code_medecin, 5);
    QCOMPARE(neuf->code_medauth, 7);
    QCOMPARE(neuf->code_groupe, 0);

    // Double-click on the left row refuses it.
    const QList<QTreeWidgetItem*> ligne =
        cadre.lvAutorises->findItems(QStringLiteral("O'HARA \\ 100% Zoé"), Qt::MatchExactly);
    QCOMPARE(ligne.size(), 1);
    cadre.lvAutorises->setCurrentItem(ligne.first());
    Q_EMIT cadre.lvAutorises->itemDoubleClicked(ligne.first(), 0);
    QCOMPARE(changes, 2);
    QCOMPARE(acl.Count(), 3);
    QVERIFY(!acl.EstAutorise(7));
    QCOMPARE(TextesColonne(cadre.lvUtilisateurs).size(), 4);

    // The kept entries are written back as loaded (NULL read as 0); nothing else.
    QVERIFY(acl.Sauvegarder(true));
    QCOMPARE(lignes(), (QStringList{"10|5|3|0", "11|5|99|0", "12|5|0|2", "13|4|5|0"}));
    QVERIFY(messages().erreurs.isEmpty());
}

// A saved entry refused is deleted at the save; the same user accepted again gets a new row.
void TestAcl::refusPuisAccepteDeNouveau() {
    if (!ouvrir())
        return;
    preparer();
    TCMedecins medecins(cnx());
    TCAclMedecin acl(cnx());
    QVERIFY(acl.ChargerDroitSurMedecin(5, true));
    TccACL cadre(medecins);
    cadre.Initialiser(&acl);

    choisir(cadre.lvAutorises, QStringLiteral("DUPONT Jean"));
    cadre.bRefuse->click();
    QCOMPARE(acl.Count(), 3);
    QVERIFY(!acl.EstAutorise(3));
    QVERIFY(TextesColonne(cadre.lvAutorises).isEmpty());
    QVERIFY(TextesColonne(cadre.lvUtilisateurs).contains(QStringLiteral("DUPONT Jean")));
    // The owner himself, by double-click on the right list.
    const QList<QTreeWidgetItem*> moi =
        cadre.lvUtilisateurs->findItems(QStringLiteral("LEGRAND Paul"), Qt::MatchExactly);
    cadre.lvUtilisateurs->setCurrentItem(moi.first());
    Q_EMIT cadre.lvUtilisateurs->itemDoubleClicked(moi.first(), 0);

    // Another session removed the refused row meanwhile: what was asked is done.
    cnx().Execute(QStringLiteral("DELETE FROM ACL_MEDECIN WHERE code_acl_medecin = 10"), false);
    QVERIFY(acl.Sauvegarder(true));
    QCOMPARE(acl.Count(), 3); // the deleted entry left the list
    QCOMPARE(lignes(), (QStringList{"11|5|99|0", "12|5|0|2", "13|4|5|0", "101|5|5|0"}));
    QCOMPARE(acl.Item(2)->code_acl, 101);

    choisir(cadre.lvUtilisateurs, QStringLiteral("DUPONT Jean"));
    cadre.bAccept->click();
    QVERIFY(acl.Sauvegarder(true));
    QCOMPARE(lignes(),
             (QStringList{"11|5|99|0", "12|5|0|2", "13|4|5|0", "101|5|5|0", "102|5|3|0"}));
    QCOMPARE(acl.Item(3)->code_acl, 102);
    QVERIFY(messages().erreurs.isEmpty());
}

// A save that fails halfway: the rows as they were, the deleted entry still marked, the new
// entry without a key, and the next save writes everything.
void TestAcl::echecSauvegarde() {
    if (!ouvrir())
        return;
    preparer();
    cnx().Execute(QStringLiteral("ALTER TABLE ACL_MEDECIN ADD CONSTRAINT ck_acl_test "
                                 "CHECK (code_medauth <> 777)"),
                  false);
    const QStringList avant = lignes();
    TCAclMedecin acl(cnx());
    QVERIFY(acl.ChargerDroitSurMedecin(5, true));
    for (int i = 0; i < acl.Count(); ++i)
        if (acl.Item(i)->code_acl == 10)
            acl.Item(i)->Supprime = true;
    auto bon = std::make_unique<TCAclItem>();
    bon->code_medecin = 5;
    bon->code_medauth = 4;
    TCAclItem* premier = acl.Ajouter(std::move(bon));
    auto mauvais = std::make_unique<TCAclItem>();
    mauvais->code_medecin = 5;
    mauvais->code_medauth = 777;
    acl.Ajouter(std::move(mauvais));
    for (int i = 0; i < 5; ++i)
        messages().reponses.enqueue(MsgResultat::Non);

    QVERIFY(!acl.Sauvegarder(true));
    QVERIFY(!cnx().DansTransaction());
    QCOMPARE(lignes(), avant);
    QVERIFY(!messages().erreurs.isEmpty());
    const DemandeErreur& e = messages().erreurs.last();
    QCOMPARE(e.emplacement, QStringLiteral("TCAclMedecin.Sauvegarder"));
    QVERIFY2(e.texte.startsWith(TexteErreurApp(
                 nullptr,
                 QStringLiteral("Erreur lors de la sauvegarde de la liste des autorisations.\r\n"
                                "message : "),
                 e.emplacement)),
             qPrintable(e.texte));
    QCOMPARE(acl.Count(), 5);
    QVERIFY(acl.Item(0)->Supprime || acl.Item(1)->Supprime || acl.Item(2)->Supprime);
    QCOMPARE(premier->code_acl, 0);

    // Without the refused user, the next save writes it all.
    acl.Item(4)->code_medauth = 6;
    messages().vider();
    QVERIFY(acl.Sauvegarder(true));
    QCOMPARE(acl.Count(), 4);
    QVERIFY(premier->code_acl > 0);
    const QStringList apres = lignes();
    QCOMPARE(apres.size(), 5);
    QVERIFY(!apres.contains(QStringLiteral("10|5|3|0")));
    QCOMPARE(apres.mid(0, 3), (QStringList{"11|5|99|0", "12|5|0|2", "13|4|5|0"}));
    QVERIFY(apres.at(3).endsWith(QStringLiteral("|5|4|0")));
    QVERIFY(apres.at(4).endsWith(QStringLiteral("|5|6|0")));
    QVERIFY(messages().erreurs.isEmpty());
}

// The page on the demo practice, for its first doctor.
void TestAcl::page() {
    if (!ouvrir())
        return;
    QVERIFY(ChargerCabinetDemo(cnx()));
    QVERIFY(OuvrirSessionDemo(m_ctx->contexte()));
    // The session's start-up messages (a station without local options) are not the page's.
    messages().vider();
    const int moi = m_ctx->contexte().CodeUtilisateurCourant();
    const QString requete =
        QStringLiteral("SELECT code_medauth, code_groupe FROM ACL_MEDECIN WHERE code_medecin = ") +
        QString::number(moi) + QStringLiteral(" ORDER BY code_acl_medecin");
    const QStringList avant = LignesRequete(cnx(), requete);
    // The entries the page does not show: for no user, or for a user who is gone.
    const QStringList caches = LignesRequete(
        cnx(), QStringLiteral("SELECT code_medauth, code_groupe FROM ACL_MEDECIN WHERE "
                              "code_medecin = ") +
                   QString::number(moi) +
                   QStringLiteral(" AND COALESCE(code_medauth, 0) NOT IN (SELECT code_medecin "
                                  "FROM GLB_MEDECIN) ORDER BY code_acl_medecin"));

    auto page = std::make_unique<TfOptAclIndividuelle>(m_ctx->contexte(), nullptr);
    page->resize(800, 500);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QCOMPARE(page->windowTitle(), QStringLiteral("Liste de contrôle d'Accès"));
    TccACL* cadre = page->ccACL;
    const QStringList gauche = TextesColonne(cadre->lvAutorises);
    const QStringList droite = TextesColonne(cadre->lvUtilisateurs);
    QCOMPARE(gauche.size() + droite.size(), 8); // the demo's users, service accounts aside
    QCOMPARE(gauche.size(), avant.size() - caches.size());
    QVERIFY(!page->bExAppliquer->isEnabled());
    QVERIFY(!page->Modifie());

    // Accepting marks the page modified; applying writes the row and clears it.
    cadre->lvUtilisateurs->setCurrentItem(cadre->lvUtilisateurs->topLevelItem(0));
    cadre->bAccept->click();
    QVERIFY(page->Modifie());
    QVERIFY(page->bExAppliquer->isEnabled());
    page->bExAppliquer->click();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QVERIFY(!page->Modifie());
    QVERIFY(!page->bExAppliquer->isEnabled());
    const QStringList apres = LignesRequete(cnx(), requete);
    QCOMPARE(apres.size(), avant.size() + 1);
    QVERIFY(apres.last().endsWith(QStringLiteral("|0")));

    // Refusing every shown entry and applying leaves only the group entry.
    while (cadre->lvAutorises->topLevelItemCount() > 0) {
        cadre->lvAutorises->setCurrentItem(cadre->lvAutorises->topLevelItem(0));
        cadre->bRefuse->click();
    }
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(LignesRequete(cnx(), requete), caches);
    QCOMPARE(TextesColonne(cadre->lvUtilisateurs).size(), 8);
}

QTEST_MAIN(TestAcl)
#include "tst_acl.moc"
