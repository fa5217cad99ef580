/*
 * Fills the demo outbox from a small fixed table. Each entry becomes both a queued mail and the
 * composer state that belongs to it, built from the same recipient, subject and body so that the
 * two agree, and is then stored as one outbox item.
 */
#include "demo/demo_outbox.h"

#include "composer/composer_state.h"
#include "composer/queued_mail.h"
#include "core/uuid.h"
#include "demo/demo_seed.h"

namespace quillery {

namespace {

struct DemoOutboxMail {
    std::string_view account;
    std::string_view name, address, subject, body;
    // Added to the start time: 20 hours puts an item in the future, minus 35 minutes in the past.
    std::chrono::minutes from_now;
    bool scheduled;
    std::optional<std::string_view> error;
};

constexpr std::array<DemoOutboxMail, 2> kMails{{
    {kDemoWorkAccountId, "Marco Rinaldi", "marco.rinaldi@rinaldiarredi.it", "Preventivo definitivo cucina",
     "Buongiorno Marco,\nle invio il preventivo definitivo come concordato.\n\nCordiali saluti", std::chrono::hours(20),
     true, std::nullopt},
    {kDemoPersonalAccountId, "Sara Conti", "sara.conti@gmail.com", "Foto della gita",
     "Ciao Sara, ecco le foto di domenica!", -std::chrono::minutes(35), false,
     "Server SMTP non raggiungibile: connessione scaduta"},
}};

}  // namespace

Result<void> seed_demo_outbox(const MailArchive& store, UtcTime now) {
    for (const DemoOutboxMail& spec : kMails) {
        QueuedMail mail;
        mail.to = {make_mail_address(std::string(spec.name), spec.address)};
        mail.subject = spec.subject;
        mail.body = spec.body;
        ComposerState state;
        state.account_id = spec.account;
        state.to = format_mail_address(mail.to[0]);
        state.subject = mail.subject;
        state.body = mail.body;
        OutboxItem item = new_outbox_item(new_uuid(), std::string(spec.account), now + spec.from_now, spec.scheduled,
                                          mail, composer_state_to_json(state).value_or(""));
        // Status and error text are set together, so a failed item has its reason.
        if (spec.error) {
            item.status = OutboxStatus::failed;
            item.error = std::string(*spec.error);
        }
        // The first failed insert ends the seeding; an item stored before it is not taken back
        // here.
        if (auto saved = store.insert_outbox_item(item); !saved) return saved;
    }
    return {};
}

}  // namespace quillery
