// Adding an account against real peers: the connection failures the protocol
// layer reports read as their messages, a good account is verified and
// stored with its password in the keyring, and a record that cannot be
// written leaves no password behind.
#include "accounts/account_saving.h"
#include "accounts/connection_errors.h"
#include "credentials/account_passwords.h"
#include "engine_peers.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace quillery::testing {
namespace {

// Runs account tests and additions through the engine against mail peers, so the error texts come
// from actual sockets, TLS and logins. classified() takes a connection that must fail and returns
// the message the user would read, which the tests compare with these constants. The failure cases
// start from a working account and spoil one part of it: the password, the server or the trusted
// certificates. The last test goes through add_account_job and looks at both the store and the
// keyring, after a success and after a refused insert.
const std::string kNotFound = "Server non trovato: controlla il nome del server e la connessione a internet.";
const std::string kSilent = "Il server non risponde: controlla la connessione a internet, il server e la porta.";
const std::string kSecure = "Connessione sicura non riuscita: controlla il server e la porta (IMAP 993, SMTP 465 o 587).";
const std::string kLogin = "Nome utente o password non accettati dal server.";

// A loopback port that nothing listens on: bound, read, closed.
std::uint16_t closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the system for a free one; getsockname then writes the chosen
    // number into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    // The port is held in network byte order: without the swap a little-endian machine would read
    // 993 as 57603.
    return ntohs(address.sin_port);
}

// Points the TLS clients at a CA file for as long as it lives.
class TrustOnly {
public:
    explicit TrustOnly(const std::string& file) : saved_(std::getenv("SSL_CERT_FILE")) {
        setenv("SSL_CERT_FILE", file.c_str(), 1);
    }
    ~TrustOnly() { setenv("SSL_CERT_FILE", saved_.c_str(), 1); }

private:
    std::string saved_;
};

class AddAccountPeers : public EngineTest {
protected:
    // A connection that works is a failure here. It is recorded, and the empty string returned
    // matches none of the expected messages. The provider is passed on because the login message
    // depends on it.
    std::string classified(const Account& account, const std::string& password) {
        auto tested = engine_.test_account(account, password);
        EXPECT_FALSE(tested);
        return tested ? std::string() : classify_connection_error(tested.error(), account.provider);
    }
};

TEST_F(AddAccountPeers, RealConnectionFailuresReadAsTheirMessages) {
    Account alice = peers_.account("alice");
    // Only the provider changes, not the server: the same refused login gets the app password hint
    // for Gmail and none for Aruba.
    alice.provider = MailProvider::gmail;
    EXPECT_EQ(classified(alice, "sbagliata"), kLogin + " Con Gmail serve una password per le app.");
    alice.provider = MailProvider::aruba;
    EXPECT_EQ(classified(alice, "sbagliata"), kLogin);

    Account unknown = alice;
    // The .invalid domain is reserved and never resolves, so the lookup fails on whatever network
    // the test runs.
    unknown.imapHost = "host-che-non-esiste.invalid";
    EXPECT_EQ(classified(unknown, MailPeers::password("alice")), kNotFound);

    Account refused = alice;
    refused.imapHost = "127.0.0.1";
    refused.imapPort = closed_port();
    // The session reports a refused connection without its cause, so no list names it.
    EXPECT_EQ(classified(refused, MailPeers::password("alice")), "Connessione non riuscita: Connessione IMAP fallita");

    const std::string empty_ca = (folder_ / "empty-ca.pem").string();
    std::ofstream(empty_ca).close();
    {
        // With an empty CA file no certificate can be verified. The password is the right one, so
        // TLS is the only thing left to fail.
        TrustOnly untrusted(empty_ca);
        EXPECT_EQ(classified(alice, MailPeers::password("alice")), kSecure);
    }
}

TEST_F(AddAccountPeers, AServerThatNeverGreetsTimesOut) {
    TrustedCertificates trust(folder_ / "bundle.pem", peers_.ca_file());
    // The script begins by waiting for a line the client does not send, so the peer stays quiet
    // and the wait for its greeting runs out.
    ScriptedPeer silent(R"([["expect", "never sent"]])");
    trust.add_current();
    Account account = peers_.account("alice");
    account.imapHost = silent.address();
    account.imapPort = silent.port();
    EXPECT_EQ(classified(account, MailPeers::password("alice")), kSilent);
}

TEST_F(AddAccountPeers, VerifiedAccountIsStoredWithItsPasswordAndARefusedRecordLeavesNone) {
    Account account = peers_.account("alice");
    ASSERT_TRUE(add_account_job(store_, engine_, account, SecretString(MailPeers::password("alice"))));
    auto stored = store_.account_by_id(account.id);
    // Two questions: whether the read worked, and whether it found a record.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(**stored, account);
    auto password = read_account_password(account.id);
    ASSERT_TRUE(password && *password);
    EXPECT_EQ((*password)->view(), MailPeers::password("alice"));

    Account bob = peers_.account("bob");
    // Inserts into account now abort while reads still work, so bob passes the connection test and
    // fails only when his record is written.
    execute_sql("CREATE TRIGGER refuse_insert BEFORE INSERT ON account BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END;");
    auto refused = add_account_job(store_, engine_, bob, SecretString(MailPeers::password("bob")));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(*store_.account_by_id(bob.id));
    auto none = read_account_password(bob.id);
    // The read itself must succeed and find nothing; a keyring error would not prove that the
    // password is absent.
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_NE(classify_connection_error(refused.error(), bob.provider).find("scrittura rifiutata"), std::string::npos);
}

}  // namespace
}  // namespace quillery::testing
