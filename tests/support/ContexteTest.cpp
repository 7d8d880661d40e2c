/*
 * Builds the test context in three ways that all end in the private constructor. That constructor
 * gives the context its scripted message service and keeps a raw pointer to it for the test. When
 * a test database is owned, its connection replaces any connection passed in.
 */
#include "support/ContexteTest.h"

#include "core/CConnexion.h"

TContexteTest::TContexteTest() : TContexteTest(nullptr, nullptr) {}

TContexteTest::TContexteTest(TCConnexion& connexion) : TContexteTest(nullptr, &connexion) {}

TContexteTest::TContexteTest(std::unique_ptr<TBaseTest> base, TCConnexion* connexion)
    : m_base(std::move(base)) {
    auto messages = std::make_unique<TServiceMessagesScripte>();
    m_messages = messages.get();
    if (m_base)
        connexion = &m_base->connexion();
    m_contexte = std::make_unique<TContexte>(std::move(messages), connexion);
}

std::unique_ptr<TContexteTest> TContexteTest::surNouvelleBase(const QString& backend) {
    std::unique_ptr<TBaseTest> base = BasesTest::creer(backend);
    if (!base)
        return nullptr;
    return std::unique_ptr<TContexteTest>(new TContexteTest(std::move(base), nullptr));
}

// The context goes first, while the connections it may use still exist; the database, which owns
// its connection, goes last.
TContexteTest::~TContexteTest() {
    m_contexte.reset();
    m_sansBase.reset();
    m_base.reset();
}

// Made on the first request and kept, never connected.
TCConnexion& TContexteTest::connexionSansBase() {
    if (!m_sansBase)
        m_sansBase = std::make_unique<TCConnexion>();
    return *m_sansBase;
}
