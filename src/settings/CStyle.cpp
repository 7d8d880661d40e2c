/*
 * Loads saved window placements and user character styles from the database. A placement's screen
 * size comes from two process-wide values set by DefinirTailleEcran. ChargerPlusieurs reads the
 * rows of all requested windows in one query inside ExecuterUnite; choisir and appliquer then give
 * each placement the current user's row, else another user's, else etat -1. TCStylesUtilisateur
 * reads OPT_STYLE rows for one user or for all, and appends one TCStyle per row.
 */
#include "settings/CStyle.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"

namespace {
// Shared by every placement: set by DefinirTailleEcran, read by TailleEcran, and 0 until then.
int gLargeurEcran = 0;
int gHauteurEcran = 0;

// One row of OPT_PARAM_ECRAN as read.
struct TLignePosition {
    int code = 0;
    int codeMedecin = 0;
    QString station;
    QString nom;
    // etat stays -1 when the column is null, the same value that marks a placement as not found.
    int gauche = 0, haut = 0, largeur = 0, hauteur = 0, etat = -1;
};

std::vector<TLignePosition> lireLignes(TCConnexion& cnx,
                                       const QList<TCPositionFenetre*>& positions) {
    // Builds one bracketed condition per placement, with parameters numbered by its index: two
    // placements give :s0 and :n0 OR :s1 and :n1, so no names collide.
    QStringList conditions;
    TParametres parametres;
    for (int i = 0; i < positions.size(); ++i) {
        const QString n = QString::number(i);
        conditions.append(
            QStringLiteral("( ( station = :s%1 ) AND ( nom_fenetre = :n%1 ) )").arg(n));
        parametres.append({QStringLiteral(":s") + n, positions[i]->station});
        parametres.append({QStringLiteral(":n") + n, positions[i]->nom_fenetre});
    }
    std::vector<TLignePosition> lignes;
    std::unique_ptr<TCRecordSet> rs;
    // Rows come ordered by code_param_ecran, which decides which other user's row choisir takes
    // first. When the record set cannot be opened the list is empty, and every placement ends with
    // etat -1.
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_ECRAN WHERE ") +
                               conditions.join(QStringLiteral(" OR ")) +
                               QStringLiteral(" ORDER BY code_param_ecran"),
                           rs, 0, parametres))
        return lignes;
    for (; !rs->Eof(); rs->Next())
        lignes.push_back({rs->AsInteger(QStringLiteral("code_param_ecran")),
                          rs->AsIntegerOu(QStringLiteral("code_medecin"), 0),
                          rs->AsString(QStringLiteral("station")),
                          rs->AsString(QStringLiteral("nom_fenetre")),
                          rs->AsIntegerOu(QStringLiteral("gauche"), 0),
                          rs->AsIntegerOu(QStringLiteral("haut"), 0),
                          rs->AsIntegerOu(QStringLiteral("largeur"), 0),
                          rs->AsIntegerOu(QStringLiteral("hauteur"), 0),
                          rs->AsIntegerOu(QStringLiteral("etat"), -1)});
    return lignes;
}

// The user's own row first, else the first row of another user.
const TLignePosition* choisir(const std::vector<TLignePosition>& lignes,
                              const TCPositionFenetre& p) {
    const TLignePosition* autre = nullptr;
    for (const TLignePosition& l : lignes) {
        // The station must match exactly; the window name is compared without regard to case.
        if (l.station != p.station || l.nom.compare(p.nom_fenetre, Qt::CaseInsensitive) != 0)
            continue;
        // A row of the user is returned at once, even when another user's row was seen before it.
        if (l.codeMedecin == p.code_medecin)
            return &l;
        if (!autre)
            autre = &l;
    }
    return autre;
}

bool appliquer(const std::vector<TLignePosition>& lignes, TCPositionFenetre& p) {
    const TLignePosition* l = choisir(lignes, p);
    if (!l) {
        p.etat = -1;
        return false;
    }
    // A borrowed row leaves code 0, so the placement is not taken for a row of this user.
    p.code_param_ecran = l->codeMedecin == p.code_medecin ? l->code : 0;
    p.gauche = l->gauche;
    p.haut = l->haut;
    p.largeur = l->largeur;
    p.hauteur = l->hauteur;
    p.etat = l->etat;
    return true;
}
} // namespace

// --- TCPositionFenetre ----------------------------------------------------------------------

TCPositionFenetre::TCPositionFenetre() : station(TailleEcran()) {}

void TCPositionFenetre::DefinirTailleEcran(int largeur, int hauteur) {
    gLargeurEcran = largeur;
    gHauteurEcran = hauteur;
}

QString TCPositionFenetre::TailleEcran() {
    return QString::number(gLargeurEcran) + QLatin1Char('x') + QString::number(gHauteurEcran);
}

bool TCPositionFenetre::Charger(TCConnexion& connexion, const QString& nomFenetre, int codeMedecin,
                                bool avecTransaction) {
    nom_fenetre = nomFenetre;
    // The name is stored first because the query is built from the placement's own name and
    // station.
    return ChargerPlusieurs(connexion, {this}, codeMedecin, avecTransaction);
}

bool TCPositionFenetre::ChargerPlusieurs(TCConnexion& connexion,
                                         const QList<TCPositionFenetre*>& positions,
                                         int codeMedecin, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCPositionFenetre.Charger");
    // An empty list returns false before any query, which also keeps the WHERE clause from being
    // empty.
    if (positions.isEmpty())
        return false;
    // The user code is set on every placement before reading, since choisir compares each row with
    // it.
    for (TCPositionFenetre* p : positions)
        p->code_medecin = codeMedecin;
    bool trouve = false;
    ExecuterUnite(connexion, lieu, lieu, QStringLiteral("Erreur : "), avecTransaction, [&] {
        const std::vector<TLignePosition> lignes = lireLignes(connexion, positions);
        // appliquer is placed before the ||, so it runs for every placement even after one was
        // found; trouve ends true when at least one placement got a row.
        for (TCPositionFenetre* p : positions)
            trouve = appliquer(lignes, *p) || trouve;
    });
    return trouve;
}

// --- TCStyle -----------------------------------------------------------------------------------

TCStyle::TCStyle() : libelle(QStringLiteral("Nouveau style")), font_name(QStringLiteral("Arial")) {}

// --- TCStylesUtilisateur -----------------------------------------------------------------------

bool TCStylesUtilisateur::Charger(int codeMedecin, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCStylesUtilisateur.Charger");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur pendant le chargement des styles de caractères "
                                        "définis par l'utilisateur.\r\nDétails : "),
                         avecTransaction, [&] { lireLignes(codeMedecin); });
}

void TCStylesUtilisateur::lireLignes(int codeMedecin) {
    std::unique_ptr<TCRecordSet> rs;
    // Code 0 reads every user's styles and any other code only that user's; both queries order by
    // libelle.
    const bool trouve =
        codeMedecin == 0
            ? m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM OPT_STYLE ORDER BY libelle"),
                                        rs)
            : m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM OPT_STYLE WHERE "
                                                       "code_medecin = :code_medecin ORDER BY "
                                                       "libelle"),
                                        rs, 0, {{QStringLiteral(":code_medecin"), codeMedecin}});
    // When the record set cannot be opened, nothing is added and the list keeps what it held.
    if (!trouve)
        return;
    // Rows are appended to what earlier loads found; Vider must be called to start from an empty
    // list.
    for (; !rs->Eof(); rs->Next()) {
        auto s = std::make_unique<TCStyle>();
        // Nouveau false marks a style read from the database; a null libelle becomes "sans nom",
        // and null flags and colours become 0.
        s->Nouveau = false;
        s->code_style = rs->AsInteger(QStringLiteral("code_style"));
        s->code_medecin = rs->AsIntegerOu(QStringLiteral("code_medecin"), 0);
        s->libelle = rs->AsStringOu(QStringLiteral("libelle"), QStringLiteral("sans nom"));
        s->font_name = rs->AsString(QStringLiteral("font_name"));
        s->gras = rs->AsIntegerOu(QStringLiteral("gras"), 0);
        s->italique = rs->AsIntegerOu(QStringLiteral("italique"), 0);
        s->souligne = rs->AsIntegerOu(QStringLiteral("souligne"), 0);
        s->barre = rs->AsIntegerOu(QStringLiteral("barre"), 0);
        s->couleur = rs->AsIntegerOu(QStringLiteral("couleur"), 0);
        s->fond = rs->AsIntegerOu(QStringLiteral("fond"), 0);
        s->surligne = rs->AsIntegerOu(QStringLiteral("surligne"), 0);
        m_styles.push_back(std::move(s));
    }
}
