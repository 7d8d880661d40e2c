/*
 * Loads, edits and writes the accounting settings: the acts keys of one owner and the practice's
 * banks, each read row by row into a vector of owned objects and written back through the table
 * classes. TCRecettePersonnelle and TCRecetteCabinet sit on top of these lists. Their Charger
 * empties the shared key list and reloads it for the user or the supervisor, and their Sauver
 * writes only the parts flagged as edited or loaded. DecimalFr parses and formats the French
 * decimals typed for the keys. Every load and save runs its database work inside ExecuterUnite,
 * with a place name and an error prefix.
 */
#include "accounting/CRecette.h"

#include "accounting/CTablesRecette.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "references/CTablesReferences.h"
#include "settings/COption.h"
#include "users/CMedecin.h"

#include <QRegularExpression>

namespace {

// " ( code_medecin = 12) ", " ( code_cac = 3) ", joined by " AND " when both are given.
QString condition(int codeMedecin, int codeCac) {
    // When both codes are 0 or less the list stays empty and join gives an empty string, which
    // Charger takes as no WHERE clause; condition(12, 0) gives " ( code_medecin = 12) ".
    QStringList parties;
    if (codeMedecin > 0)
        parties << QStringLiteral(" ( code_medecin = ") + QString::number(codeMedecin) +
                       QStringLiteral(") ");
    if (codeCac > 0)
        parties << QStringLiteral(" ( code_cac = ") + QString::number(codeCac) +
                       QStringLiteral(") ");
    return parties.join(QStringLiteral(" AND "));
}

QString cleLibelle(const QString& libelle) {
    // LibelleEnDouble compares through this key, so "  Visite " and "visite" both become "visite"
    // and count as the same label.
    return libelle.trimmed().toLower();
}
} // namespace

void TCCleActe::Lire(TCRecordSet& rs) {
    code = rs.AsInteger(QStringLiteral("code_cle_acte"));
    code_medecin = rs.AsIntegerOu(QStringLiteral("code_medecin"), 0);
    code_cac = rs.AsIntegerOu(QStringLiteral("code_cac"), 0);
    libelle = rs.AsStringOu(QStringLiteral("libelle"));
    indice = rs.AsFloatOu(QStringLiteral("indice"), 0);
    pourcentage = rs.AsFloatOu(QStringLiteral("pourcentage"), 0);
    base_calcul = rs.AsFloatOu(QStringLiteral("base_calcul"), 0);
    // Any stored value other than -1 (1, 2 or NULL) reads as 0, so after a read inactif holds only
    // -1 or 0.
    inactif = rs.AsIntegerOu(QStringLiteral("inactif"), 0) == -1 ? -1 : 0;
}

void TCClesActes::Charger(int codeMedecin, int codeCac, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClesActes.Charger");
    // The owners are recorded before the query, so Ajouter gives new keys these owners even when
    // the load fails.
    code_medecin = codeMedecin;
    code_cac = codeCac;
    const QString filtre = condition(codeMedecin, codeCac);
    ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement des clés d'actes.\r\nDétails : "),
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // When OpenRecordSet returns false, nothing is appended. The filter ends with ") " and
            // the bare table name with a space, so "ORDER BY" stays separated in both cases.
            if (!m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM RCT_CLE_ACTE ") +
                        (filtre.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtre) +
                        QStringLiteral("ORDER BY libelle"),
                    rs))
                return;
            for (; !rs->Eof(); rs->Next()) {
                // Each row becomes a heap object owned by m_cles, so pointers from Item and
                // Ajouter stay valid while the vector grows, until Vider or Retirer.
                m_cles.push_back(std::make_unique<TCCleActe>());
                m_cles.back()->Lire(*rs);
            }
        });
    Charge = true;
}

void TCClesActes::Vider() {
    m_cles.clear();
    Charge = false;
}

TCCleActe* TCClesActes::Ajouter(const QString& libelle) {
    auto cle = std::make_unique<TCCleActe>();
    cle->code_medecin = code_medecin;
    cle->code_cac = code_cac;
    cle->libelle = libelle;
    m_cles.push_back(std::move(cle));
    return m_cles.back().get();
}

bool TCClesActes::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClesActes.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde des clés d'Actes.\r\nDétails : "),
        avecTransaction, [this] {
            // One table object serves the whole loop; for each key the callback fills its field
            // values again before Enregistrer writes them.
            TCTRct_Cle_Acte table(m_connexion);
            for (const auto& cle : m_cles) {
                const bool ecrite = table.Enregistrer(
                    cle->code, cle->m_garde,
                    QStringLiteral("code_medecin,code_cac,libelle,indice,pourcentage,"
                                   "base_calcul,inactif"),
                    [&](bool) {
                        table.FieldByName(QStringLiteral("code_medecin"))
                            .SetAsInteger(cle->code_medecin);
                        table.FieldByName(QStringLiteral("code_cac")).SetAsInteger(cle->code_cac);
                        table.FieldByName(QStringLiteral("libelle")).SetAsString(cle->libelle);
                        table.FieldByName(QStringLiteral("indice")).SetAsFloat(cle->indice);
                        table.FieldByName(QStringLiteral("pourcentage"))
                            .SetAsFloat(cle->pourcentage);
                        table.FieldByName(QStringLiteral("base_calcul"))
                            .SetAsFloat(cle->base_calcul);
                        table.FieldByName(QStringLiteral("inactif")).SetAsInteger(cle->inactif);
                    });
                // The throw leaves the loop, so keys after the failing one are not written;
                // ExecuterUnite receives the failure, and its result is what Sauver returns.
                if (!ecrite)
                    throw EErreur(QStringLiteral("Impossible de créer la clé « ") + cle->libelle +
                                  QStringLiteral(" »."));
            }
        });
}

bool TCClesActes::Retirer(const TCCleActe* cle) {
    // A null pointer or a stored key (code 1 or more) is refused before any search: a key with
    // code 7 gives false and stays.
    if (!cle || cle->code >= 1)
        return false;
    // Pointers are compared, not labels, so only that very object goes; erase destroys it, and the
    // caller's pointer must not be used afterwards.
    for (auto it = m_cles.begin(); it != m_cles.end(); ++it)
        if (it->get() == cle) {
            m_cles.erase(it);
            return true;
        }
    return false;
}

QString TCClesActes::LibelleEnDouble(const TCCleActe* cle, const QString& libelle) const {
    const QString cherche = cleLibelle(libelle);
    // The key being edited is skipped by pointer, so giving a key its own label again raises no
    // warning.
    for (const auto& autre : m_cles)
        if (autre.get() != cle && cleLibelle(autre->libelle) == cherche)
            return QStringLiteral("Une autre clé porte déjà le libellé « ") + libelle.trimmed() +
                   QStringLiteral(" ».");
    return QString();
}

void TCBanque::Lire(TCRecordSet& rs) {
    code = rs.AsInteger(QStringLiteral("code_banque"));
    raison_sociale = rs.AsStringOu(QStringLiteral("raison_sociale"), QStringLiteral("sans nom"));
    ville = rs.AsStringOu(QStringLiteral("ville"));
    ordre = rs.AsIntegerOu(QStringLiteral("ordre"), 0);
    inactif = rs.AsIntegerOu(QStringLiteral("inactif"), 0);
}

void TCBanques::Charger(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCBanques.Charger");
    ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la librairies des banques.\r\nDétails : "),
        avecTransaction, [this] {
            std::unique_ptr<TCRecordSet> rs;
            // The banks are appended without clearing the list first; banks of equal rank come in
            // name order.
            if (!m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM RCT_BANQUE ORDER BY ordre, raison_sociale"), rs))
                return;
            for (; !rs->Eof(); rs->Next()) {
                m_banques.push_back(std::make_unique<TCBanque>());
                m_banques.back()->Lire(*rs);
            }
        });
    Charge = true;
}

bool TCBanques::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCBanques.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde de la liste des banques.\r\nDétails : "),
        avecTransaction, [this] {
            TCTRct_Banque table(m_connexion);
            for (const auto& banque : m_banques) {
                const bool ecrite = table.Enregistrer(
                    banque->code, banque->m_garde,
                    QStringLiteral("raison_sociale,ville,ordre,inactif"), [&](bool) {
                        table.FieldByName(QStringLiteral("raison_sociale"))
                            .SetAsString(banque->raison_sociale);
                        table.FieldByName(QStringLiteral("ville")).SetAsString(banque->ville);
                        table.FieldByName(QStringLiteral("ordre")).SetAsInteger(banque->ordre);
                        table.FieldByName(QStringLiteral("inactif")).SetAsInteger(banque->inactif);
                    });
                if (!ecrite)
                    throw EErreur(QStringLiteral("Impossible de créer la banque « ") +
                                  banque->raison_sociale + QStringLiteral(" »."));
            }
        });
}

TCBanque* TCBanques::Ajouter() {
    auto banque = std::make_unique<TCBanque>();
    banque->raison_sociale = QStringLiteral("Nouvelle banque");
    // Rank 9999 sorts the new bank after any bank of lower rank, unless Numeroter renumbers the
    // list before the save.
    banque->ordre = 9999;
    m_banques.push_back(std::move(banque));
    return m_banques.back().get();
}

void TCBanques::Deplacer(int de, int vers) {
    // at(de) throws std::out_of_range for a bad index before anything changes; vers counts in the
    // shortened list, so Deplacer(0, 2) on [A,B,C] gives [B,C,A].
    auto banque = std::move(m_banques.at(de));
    m_banques.erase(m_banques.begin() + de);
    m_banques.insert(m_banques.begin() + vers, std::move(banque));
}

void TCBanques::Numeroter() {
    // [A,B,C] gets ranks 1, 2, 3, whatever ranks were read or given by Ajouter.
    for (size_t i = 0; i < m_banques.size(); ++i)
        m_banques[i]->ordre = static_cast<int>(i) + 1;
}

namespace DecimalFr {

bool Lire(const QString& texte, const QString& champ, double& valeur, QString& erreur) {
    // Accepts only digits, optionally followed by a comma and more digits: "12,50" and "7" match,
    // while "12,", ",5", "-1" and "1.5" do not.
    static const QRegularExpression forme(QStringLiteral("^([0-9]+)(?:,([0-9]+))?$"));
    // point and negatif only choose the message for text that forme refused; they never accept a
    // value.
    static const QRegularExpression point(QStringLiteral("^-?[0-9]*\\.[0-9]+$"));
    static const QRegularExpression negatif(QStringLiteral("^-[0-9]+(?:,[0-9]+)?$"));
    const QString t = texte.trimmed();
    const QString debut = QStringLiteral("Valeur incorrecte pour « ") + champ +
                          QStringLiteral(" » : « ") + t + QStringLiteral(" »");
    const QString exemple = QStringLiteral("\r\nSaisissez un nombre comme 12,50.");
    const QRegularExpressionMatch m = forme.match(t);
    if (!m.hasMatch()) {
        // The checks run in order: empty first, then point, then negative. "-1.5" therefore gets
        // the separator message, not the negative one.
        if (t.isEmpty())
            erreur = QStringLiteral("Valeur manquante pour « ") + champ + QStringLiteral(" ».") +
                     exemple;
        else if (point.match(t).hasMatch())
            erreur =
                debut + QStringLiteral(" : le séparateur des décimales est la virgule.") + exemple;
        else if (negatif.match(t).hasMatch())
            erreur = debut + QStringLiteral(" : une valeur négative n'est pas admise.");
        else
            erreur = debut + QStringLiteral(" n'est pas un nombre.") + exemple;
        return false;
    }
    QString entiers = m.captured(1);
    // Leading zeros go but one digit stays: "0007" becomes "7" and "000" becomes "0", so
    // "000000000012" counts 2 digits against ChiffresEntiers. Decimals keep their trailing zeros,
    // so "1,500000" is refused for 6 decimals.
    while (entiers.size() > 1 && entiers.startsWith(QLatin1Char('0')))
        entiers.remove(0, 1);
    const QString decimales = m.captured(2);
    if (entiers.size() > ChiffresEntiers) {
        erreur = debut + QStringLiteral(" : ") + QString::number(ChiffresEntiers) +
                 QStringLiteral(" chiffres au plus avant la virgule.");
        return false;
    }
    if (decimales.size() > Decimales) {
        erreur = debut + QStringLiteral(" : ") + QString::number(Decimales) +
                 QStringLiteral(" décimales au plus.");
        return false;
    }
    // The decimal text, correctly rounded to the nearest double: with 15 significant digits at
    // most, that double gives the same digits back.
    const QString canonique =
        entiers + QLatin1Char('.') + (decimales.isEmpty() ? QStringLiteral("0") : decimales);
    valeur = canonique.toDouble();
    // Cleared on success, so a message left by an earlier failed call is not kept.
    erreur.clear();
    return true;
}

QString Saisie(double valeur) {
    // Rounds to 5 decimals, then strips: 12.35 gives "12.35000", then "12.35", then "12,35"; 3
    // gives "3.00000", then "3.", then "3".
    QString t = QString::number(valeur, 'f', Decimales);
    // The loop stops at the point, which the 'f' format always writes here, so zeros of the
    // integer part, as in "10", are kept.
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // A small negative value such as -0.000001 rounds to "-0" after stripping and is shown as "0".
    if (t == QStringLiteral("-0"))
        t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Colonne(double valeur) {
    // Always two decimals with rounding: 1 gives "1,00", and -0.001 gives "-0.00", which is shown
    // as "0,00".
    QString t = QString::number(valeur, 'f', 2);
    if (t == QStringLiteral("-0.00"))
        t = QStringLiteral("0.00");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace DecimalFr

bool TCRecettePersonnelle::Charger() {
    // The key list is emptied first because TCClesActes::Charger appends; the change flag is reset
    // with it.
    m_cles.Vider();
    ClesModifiees = false;
    // Without a user or a linked doctor, the call ends here with the keys empty and the option
    // pointer unchanged.
    if (!m_utilisateur || !m_utilisateur->Medecin)
        return false;
    m_option = m_utilisateur->OptionChaine(QStringLiteral("RECETTTE_ACTIVE"), QString());
    // active is true only when the option exists and its number is nonzero; without an option the
    // allowed list is empty.
    active = m_option && m_option->valeur_num != 0;
    autorises = CodesAutorises(m_option ? m_option->valeur_chaine : QString());
    // A code_cac of 0 adds no condition, so every key of this doctor is loaded, in its own
    // transaction.
    m_cles.Charger(m_utilisateur->Medecin->code_medecin, 0, true);
    return true;
}

bool TCRecettePersonnelle::Sauver(bool avecTransaction) {
    if (m_option) {
        // The option is rebuilt from the page's state before it is written: ["3","8"] is stored as
        // "3;8".
        m_option->valeur_num = active ? 1 : 0;
        m_option->valeur_chaine = autorises.join(QLatin1Char(';'));
        if (!m_option->Sauver(avecTransaction))
            return false;
    }
    // Without an option nothing is written and the result is true; the keys are written only when
    // an option exists and ClesModifiees is set.
    return !m_option || !ClesModifiees || m_cles.Sauver(avecTransaction);
}

QStringList TCRecettePersonnelle::CodesAutorises(const QString& valeur) {
    QStringList codes;
    // " 3; ;8;" is trimmed to "3; ;8;" and split into "3", " " and "8"; SkipEmptyParts drops the
    // trailing empty piece, and the check below drops " ", giving ["3","8"].
    for (const QString& piece : valeur.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            codes << piece.trimmed();
    return codes;
}

TCRecetteCabinet::TCRecetteCabinet(TCConnexion& connexion, TCMedecins& medecins, TCClesActes& cles)
    : Banques(connexion), m_connexion(connexion), m_medecins(medecins), m_cles(cles),
      m_references(connexion) {}

bool TCRecetteCabinet::Charger() {
    m_cles.Vider();
    ClesModifiees = false;
    // The supervisor is looked up on every load; without one the keys stay empty and the result is
    // false.
    m_superviseur = m_medecins.Superviseur();
    if (!m_superviseur)
        return false;
    m_cles.Charger(m_superviseur->code_medecin, 0, true);
    return true;
}

void TCRecetteCabinet::ChargerModes() {
    Modes.clear();
    // The state is reset to NonCharge before each load, so ChargerListe always receives the
    // unloaded state along with the emptied list.
    m_etatModes = TCReferences::NonCharge;
    m_references.ChargerListe(m_etatModes, CatalogueReferences::ModeReglement, Modes,
                              QStringLiteral("libelle"), QStringLiteral("code_mode_reglement"));
    // This is reached only when ChargerListe returns normally; if it throws, ModesCharges stays
    // false and the modes are not written.
    m_modesCharges = true;
}

TCReferenceItem* TCRecetteCabinet::AjouterMode() {
    // Code 0 marks the mode as never stored, which is what RetirerMode checks.
    Modes.push_back(std::make_unique<TCReferenceItem>(0, QStringLiteral("nouveau libellé")));
    return Modes.back().get();
}

bool TCRecetteCabinet::RetirerMode(int index) {
    // at throws std::out_of_range for a bad index; a mode with code above 0 stays in the list.
    if (Modes.at(index)->code > 0)
        return false;
    Modes.erase(Modes.begin() + index);
    return true;
}

void TCRecetteCabinet::DeplacerMode(int de, int vers) {
    auto mode = std::move(Modes.at(de));
    Modes.erase(Modes.begin() + de);
    Modes.insert(Modes.begin() + vers, std::move(mode));
}

bool TCRecetteCabinet::Sauver(bool avecTransaction) {
    // The parts are written in order: keys, then modes, then banks. The first failure returns at
    // once, so the later parts are not written.
    if (ClesModifiees && !m_cles.Sauver(avecTransaction))
        return false;
    if (ModesModifies && m_modesCharges) {
        // Ranks are taken from list positions, 1 to n, so the order set by DeplacerMode is what
        // gets written.
        for (size_t i = 0; i < Modes.size(); ++i)
            Modes[i]->ordre = static_cast<int>(i) + 1;
        TCTRef_Generic mapping(m_connexion, CatalogueReferences::ModeReglement,
                               QStringLiteral("code_mode_reglement"), QStringLiteral("libelle"));
        if (!m_references.GenericSave(Modes, CatalogueReferences::ModeReglement, avecTransaction,
                                      mapping, QStringLiteral("libelle"),
                                      QStringLiteral("code_mode_reglement")))
            return false;
    }
    if (Banques.Charge) {
        // Loaded banks are renumbered from their list positions and written whether or not they
        // were edited, so the order left by Deplacer becomes their ordre.
        Banques.Numeroter();
        if (!Banques.Sauver(avecTransaction))
            return false;
    }
    return true;
}
