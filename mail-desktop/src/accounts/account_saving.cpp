/*
 * Carries the account sheets' actions from the typed form to the store and back to the screen.
 * Input events keep dependent fields in step or, on Enter, go to the save that fits the open
 * sheet. A sheet's save checks the form, sets a busy flag and hands the work to a job, whose
 * completion clears the flag and then leaves the sheet or reports the failure. Edits travel as
 * AccountChanges, applied to the snapshot's record for the checks and the demo write, and to the
 * store's own record inside the job.
 */
#include "accounts/account_saving.h"

#include "accounts/account_form.h"
#include "accounts/connection_errors.h"
#include "accounts/new_account_checks.h"
#include "core/secret_string.h"
#include "core/unicode.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "accounts/account_signature.h"

#include <QString>
#include <memory>

namespace quillery {

namespace {

// The pointer goes into the snapshot's own list, so it holds only until that list is reloaded or
// grows. Callers take what they need from it before they start a write. Null means that no account
// has this id.
const Account* find_account(const Shell& shell, const std::string& id) {
    for (const Account& account : shell.snapshot().accounts)
        if (account.id == id) return &account;
    return nullptr;
}

// Kind and account are both compared, because by the time a job ends the user may have opened
// another sheet, or the same sheet for another account. A sheet without an id never matches, since
// an empty optional is unequal to any string.
bool sheet_is(const Shell& shell, SheetKind::Kind kind, const std::string& account_id) {
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    return sheet && sheet->kind == kind && sheet->id == account_id;
}

// Overwrites the matching entry in place, so its position in the list is kept. Without a match
// nothing happens: an account that left the snapshot during a save is not put back.
void replace_account(Shell& shell, const Account& written) {
    for (Account& account : shell.snapshot().accounts)
        if (account.id == written.id) account = written;
}

std::string not_saved(const Error& error) { return tr_args("Modifiche non salvate: %@", {tr_error(error)}); }

// Fills the username and display name from the address until the user types their own. A field
// counts as automatic when it is empty or still equals what the previous address gave: when the
// address grows from "inf" to "info", a username of "inf" follows it, while "mailuser" stays.
void follow_address(AccountForm& form) {
    const std::string text = form.email_input->text();
    // Stores the new text and takes the old one in a single step; the old one is needed below to
    // recognise text that was filled in automatically.
    const std::string old = std::exchange(form.last_email_text, text);
    if (text == old) return;
    const std::string& user = form.username_input->text();
    if (user.empty() || user == old) set_form_input_text(form.username_input, text);
    // The default display name begins with the provider's name, so it cannot be formed before a
    // provider is chosen.
    if (!form.chosen_provider) return;
    const std::string& shown = form.display_name_input->text();
    if (shown.empty() || shown == default_account_name(old, *form.chosen_provider))
        set_form_input_text(form.display_name_input, default_account_name(text, *form.chosen_provider));
}

const TextInputHandle& field_input(const AccountForm& form, NewAccountField field) {
    switch (field) {
        case NewAccountField::email: return form.email_input;
        case NewAccountField::password: return form.password_input;
        case NewAccountField::sender_name: return form.sender_name_input;
        case NewAccountField::username: return form.username_input;
        case NewAccountField::imap_host: return form.imap_host_input;
        case NewAccountField::imap_port: return form.imap_port_input;
        case NewAccountField::smtp_host: return form.smtp_host_input;
        case NewAccountField::smtp_port: return form.smtp_port_input;
    }
    // Reached only by a value outside the cases above.
    return form.email_input;
}

// Inputs are compared by address, not by text, so two fields with equal contents are never
// confused.
bool add_error_is_about(const AccountForm& form, const TextInput& input) {
    if (!form.add_error) return false;
    for (NewAccountField field : form.add_error_about)
        if (&*field_input(form, field) == &input) return true;
    return false;
}

// The provider search is handled before the sheet's kind is looked at, because its Enter picks the
// first match instead of submitting the form. With no match Enter does nothing.
void submit(AccountForm& form, Shell& shell, TextInput& input) {
    if (&input == &*form.provider_search_input) {
        const std::vector<MailProvider> found = filtered_providers(form);
        if (found.empty()) return;
        // The provider is captured by value, so the posted call does not depend on the local
        // result list.
        shell.shell_executor().to_ui([ref = view_ref(shell, form), first = found.front()] {
            ref([&](Shell& self, AccountForm& f) { choose_provider(f, self, first); });
        });
        return;
    }
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    if (!sheet) return;
    // A copy, because a demo save can close the sheet while the callee still uses the id it was
    // given by reference.
    const std::string id = sheet->id.value_or("");
    switch (sheet->kind) {
        case SheetKind::Kind::AddAccount: validate_new_account(form, shell); break;
        case SheetKind::Kind::EditAccount: save_account_edit(form, shell, id); break;
        case SheetKind::Kind::Signature: save_signature(form, shell, id); break;
        default: break;
    }
}

// Demo mode writes the store at once; the shown account follows the record written.
Result<Account> write_in_demo(Shell& shell, const Account& account) {
    // A failed write returns before the snapshot is touched, so the screen keeps showing the old
    // record.
    if (auto saved = shell.archive().upsert_account(account); !saved) return std::unexpected(saved.error());
    replace_account(shell, account);
    shell.reload_data();
    return account;
}

// Runs write_account_changes as a job. A null password reaches it as an empty optional, which is
// different from a password whose text is empty.
void run_account_write(Shell& shell, AccountChanges changes, std::shared_ptr<SecretString> password,
                       std::function<void(Shell&, Result<Account>)> completion) {
    shell.run_job<Result<Account>>(
        tr("Salvataggio in corso…"),
        [changes = std::move(changes), password](const MailArchive& store, MailTransport& transport) {
            // The job's copy is the only one; it is wiped when this scope ends.
            SecretString secret = password ? std::move(*password) : SecretString();
            // The view points into the secret above, which therefore has to live until the write
            // returns.
            std::optional<std::string_view> typed;
            if (password) typed = secret.view();
            return write_account_changes(store, transport, changes, typed);
        },
        [completion = std::move(completion)](Shell& self, Result<Account> result) {
            // The snapshot takes the written record before the completion runs, so whatever the
            // completion shows or opens already sees the new values.
            if (result) replace_account(self, *result);
            completion(self, std::move(result));
        });
}

// The end of a sheet's save: the sheet still showing this account leaves on success and
// shows the failure in its message slot; otherwise a failure is a toast.
std::function<void(Shell&, Result<Account>)> save_outcome(ViewRef<AccountForm> ref, std::string account_id,
                                                          SheetKind::Kind kind,
                                                          std::optional<std::string> AccountForm::*message,
                                                          void (*leave)(AccountForm&, Shell&)) {
    return [ref, account_id = std::move(account_id), kind, message, leave](Shell&, Result<Account> result) {
        ref([&](Shell& self, AccountForm& form) {
            // Cleared on success and failure alike; left set, it would make every later edit or
            // signature save return at its guard.
            form.account_saving = false;
            // Read before leaving, as leaving changes the shown sheet. If the user has moved on, a
            // successful save leaves the current sheet alone.
            const bool open = sheet_is(self, kind, account_id);
            if (!result) {
                if (open)
                    form.*message = not_saved(result.error());
                else
                    self.show_toast(not_saved(result.error()), ToastKind::Error);
            } else if (open) {
                leave(form, self);
            }
            self.redraw();
        });
    };
}

}  // namespace

// Without an "@" the whole text counts as the local part, since substr then runs to the end. An
// empty local part gives an empty name, which also keeps the first-character access below in
// range.
std::string default_account_name(std::string_view address, MailProvider provider) {
    const std::string_view local = address.substr(0, address.find('@'));
    if (local.empty()) return {};
    const QString text = QString::fromUtf8(local.data(), static_cast<qsizetype>(local.size()));
    // A character outside the basic plane takes two UTF-16 units in a QString. Both have to be
    // upper-cased together, as half a pair is not a character.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QString named = text.left(first).toUpper() + text.mid(first);
    return std::string(provider_display_name(provider)) + " · " + named.toStdString();
}

void on_form_input_event(AccountForm& form, Shell& shell, TextInput& input, InputEvent event) {
    if (event == InputEvent::Changed) {
        // A new search shows its first result, however far the last one was scrolled.
        if (&input == &*form.provider_search_input) form.add_scroll.set_offset(QPointF(0, 0));
        if (&input == &*form.email_input) follow_address(form);
        // The error goes away once a field it names is edited; typing in other fields leaves it in
        // place.
        if (add_error_is_about(form, input)) form.add_error.reset();
        shell.redraw();
    } else if (event == InputEvent::Submit) {
        submit(form, shell, input);
    }
}

// Sets up the form for one provider: the server fields are overwritten where a preset exists and
// otherwise keep their text. The server settings start open only for a custom provider.
void choose_provider(AccountForm& form, Shell& shell, MailProvider provider) {
    form.chosen_provider = provider;
    form.server_settings_shown = provider == MailProvider::custom;
    form.add_error.reset();
    form.add_scroll.set_offset(QPointF(0, 0));
    if (auto preset = provider_preset(provider)) {
        set_form_input_text(form.imap_host_input, preset->imapHost);
        set_form_input_text(form.imap_port_input, std::to_string(preset->imapPort));
        set_form_input_text(form.smtp_host_input, preset->smtpHost);
        set_form_input_text(form.smtp_port_input, std::to_string(preset->smtpPort));
    }
    const std::string email = form.email_input->text();
    const std::string& shown = form.display_name_input->text();
    // The name may have been generated under a provider chosen earlier, so it is compared with the
    // default of every listed one. A name that matches none was typed by the user and is kept.
    bool automatic = shown.empty();
    for (MailProvider any : provider_list_order) automatic = automatic || shown == default_account_name(email, any);
    if (automatic) set_form_input_text(form.display_name_input, default_account_name(email, provider));
    if (qui::Window* window = shell.main_window()) window->focus(form.email_input->focus_handle);
    shell.redraw();
}

// The inputs keep their texts, so choosing another provider can still recognise an automatic
// display name and replace it.
void back_to_provider_list(AccountForm& form, Shell& shell) {
    form.chosen_provider.reset();
    form.add_error.reset();
    form.add_scroll.set_offset(QPointF(0, 0));
    shell.redraw();
}

void toggle_server_settings(AccountForm& form, Shell& shell) {
    form.server_settings_shown = !form.server_settings_shown;
    shell.redraw();
}

void validate_new_account(AccountForm& form, Shell& shell) {
    // The busy flag stops a second Enter from starting another job while the first one runs. Demo
    // mode never gets as far as the network.
    if (!form.chosen_provider || form.adding_account || shell.demo_mode() || !add_form_complete(form)) return;
    const NewAccountTexts texts{form.email_input->text(),     form.display_name_input->text(),
                                form.sender_name_input->text(), form.username_input->text(),
                                form.icon_domain_input->text(), form.imap_host_input->text(),
                                form.imap_port_input->text(),   form.smtp_host_input->text(),
                                form.smtp_port_input->text()};
    auto checked = check_new_account(texts, *form.chosen_provider, form.add_color, shell.snapshot().accounts);
    if (!checked) {
        form.add_error = checked.error().message;
        form.add_error_about = checked.error().about;
        // The section is opened when the check asks for it, so that the fields at fault are not
        // left hidden.
        if (checked.error().opens_server_settings) form.server_settings_shown = true;
        shell.redraw();
        return;
    }
    // The secret is held through a shared_ptr because a value captured by a non-mutable lambda is
    // const and could not be moved out. The input is emptied right after, so a failed attempt
    // needs the password typed again.
    auto password = std::make_shared<SecretString>(form.password_input->text());
    set_form_input_text(form.password_input, "");
    form.adding_account = true;
    form.add_error.reset();
    shell.redraw();
    const Account account = std::move(*checked);
    // Copied now, because going back to the provider list resets the form's choice while the job
    // may still be running.
    const MailProvider provider = *form.chosen_provider;
    shell.run_job<Result<void>>(
        tr("Verifico…"),
        [account, password](const MailArchive& store, MailTransport& transport) {
            return add_account_job(store, transport, account, std::move(*password));
        },
        [&form, account, provider](Shell& self, Result<void> result) {
            finish_add_account(form, self, std::move(result), account, provider);
        });
}

Result<void> add_account_job(const MailArchive& store, MailTransport& transport, const Account& account,
                             SecretString password) {
    // The test comes first, so settings that fail to connect return here and add_account is never
    // called.
    if (auto tested = transport.test_account(account, password.view()); !tested) return tested;
    return transport.add_account(store, account, password.view());
}

// Runs when the add job ends, whether or not its sheet is still shown. A failure goes into the
// form if the sheet is open and into a toast otherwise; a success opens the new account in both
// cases.
void finish_add_account(AccountForm& form, Shell& shell, Result<void> result, const Account& account,
                        MailProvider provider) {
    form.adding_account = false;
    const bool open = shell.shown_sheet() && shell.shown_sheet()->kind == SheetKind::Kind::AddAccount;
    if (!result) {
        const std::string message = classify_connection_error(result.error(), provider);
        if (open) {
            form.add_error = message;
            // The failure is tied to the connection fields as a group, so editing any one of them
            // clears the message.
            form.add_error_about.assign(kConnectionFields.begin(), kConnectionFields.end());
            shell.redraw();
        } else {
            shell.show_toast(message, ToastKind::Error);
        }
        return;
    }
    if (open) {
        shell.close_sheet();
    }
    shell.reload_data();
    // The stored account is shown and synced before the background reload brings it.
    if (!find_account(shell, account.id)) shell.snapshot().accounts.push_back(account);
    // Comes after the account is in the snapshot, so that the section's id can be found there.
    shell.navigate(Section::with_id(Section::Kind::Account, account.id));
    shell.sync_now();
}

// Takes the account by value and returns the altered copy, so the caller's record stays as it was.
// An empty optional means that the field is left alone.
Account apply_account_changes(Account account, const AccountChanges& c) {
    if (c.displayName) account.displayName = *c.displayName;
    if (c.senderName) account.senderName = *c.senderName;
    if (c.colorHex) account.colorHex = *c.colorHex;
    // There are two levels here: the outer optional says whether the domain changes at all, the
    // inner one holds the new value, and an empty inner one clears it.
    if (c.iconDomain) account.iconDomain = *c.iconDomain;
    if (c.signatureConfig) account.signatureConfig = *c.signatureConfig;
    if (c.signature) account.signature = *c.signature;
    return account;
}

// Starting from the stored record rather than the snapshot's keeps fields that changed elsewhere
// since the sheet was opened.
Result<Account> write_account_changes(const MailArchive& store, MailTransport& transport, const AccountChanges& changes,
                                      std::optional<std::string_view> new_password) {
    auto stored = store.account_by_id(changes.account_id);
    if (!stored) return std::unexpected(stored.error());
    // The outer result reports a failed read; an empty optional inside it means the read worked
    // but the account no longer exists.
    if (!*stored) return fail("Account non trovato");
    Account account = apply_account_changes(std::move(**stored), changes);
    if (auto saved = transport.update_account(store, account, new_password); !saved) return std::unexpected(saved.error());
    return account;
}

void save_account_edit(AccountForm& form, Shell& shell, const std::string& account_id) {
    const Account* found = find_account(shell, account_id);
    if (!found || form.account_saving) return;
    // Blank names fall back to the account's address: an input holding only spaces trims to
    // nothing and yields the email.
    auto or_email = [&](const TextInputHandle& input) {
        std::string text(unicode::trim(input->text()));
        return text.empty() ? found->email : text;
    };
    // The icon domain starts as a set outer value with an empty inner one, so a blank input
    // removes the stored domain. Both signature members stay unset, and this sheet leaves them
    // unchanged.
    AccountChanges changes{account_id, or_email(form.edit_display_name_input), or_email(form.edit_sender_name_input),
                           form.edit_color, std::optional<std::string>(), std::nullopt, std::nullopt};
    if (std::string site(unicode::trim(form.edit_icon_domain_input->text())); !site.empty()) changes.iconDomain = site;
    const Account edited = apply_account_changes(*found, changes);
    // Checked on the edited copy before the password input is emptied or the busy flag set, so the
    // user can correct the name and save again with everything still typed.
    if (!test_message_builds(edited)) {
        form.edit_error = tr("Il nome mittente contiene caratteri non validi.");
        shell.redraw();
        return;
    }
    std::shared_ptr<SecretString> password;
    if (!shell.demo_mode()) password = std::make_shared<SecretString>(form.edit_password_input->text());
    set_form_input_text(form.edit_password_input, "");
    form.account_saving = true;
    form.edit_error.reset();
    shell.redraw();
    auto outcome = save_outcome(view_ref(shell, form), account_id, SheetKind::Kind::EditAccount,
                                &AccountForm::edit_error, [](AccountForm&, Shell& self) { self.close_sheet(); });
    if (shell.demo_mode()) {
        outcome(shell, write_in_demo(shell, edited));
        return;
    }
    run_account_write(shell, std::move(changes), std::move(password), outcome);
}

void save_signature(AccountForm& form, Shell& shell, const std::string& account_id) {
    const Account* found = find_account(shell, account_id);
    if (!found || form.account_saving) return;
    const AccountSignature signature = signature_from_form(form);
    AccountChanges changes;
    changes.account_id = account_id;
    changes.signatureConfig = signature;
    // The plain text is stored beside the configuration. An empty string is written when there is
    // none, because an unset member would keep the previous text.
    changes.signature = signature_plain_text(signature).value_or("");
    const Account edited = apply_account_changes(*found, changes);
    form.account_saving = true;
    form.signature_error.reset();
    shell.redraw();
    // Leaving goes through finish_account_edit, which may return to the edit sheet instead of
    // closing.
    auto outcome = save_outcome(view_ref(shell, form), account_id, SheetKind::Kind::Signature,
                                &AccountForm::signature_error, finish_account_edit);
    if (shell.demo_mode()) {
        outcome(shell, write_in_demo(shell, edited));
        return;
    }
    run_account_write(shell, std::move(changes), nullptr, outcome);
}

void finish_account_edit(AccountForm& form, Shell& shell) {
    // The return account is taken and cleared together, so it serves one return only. If that
    // account has since gone from the snapshot, the sheet is closed.
    const std::optional<std::string> back = std::exchange(form.signature_return_account, std::nullopt);
    if (back && find_account(shell, *back)) {
        shell.return_to_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, *back));
    } else {
        shell.close_sheet();
    }
    shell.redraw();
}

// Shows the new switch position at once by changing the snapshot first, then writes it. Only the
// configuration is listed as changed, so the stored plain text stays as it is.
void set_signature_in_replies(Shell& shell, const std::string& account_id, bool on) {
    const Account* found = find_account(shell, account_id);
    if (!found) return;
    AccountSignature signature = account_signature(*found);
    signature.includeInReplies = on;
    AccountChanges changes;
    changes.account_id = account_id;
    changes.signatureConfig = signature;
    const Account shown = apply_account_changes(*found, changes);
    replace_account(shell, shown);
    shell.redraw();
    if (shell.demo_mode()) {
        if (auto written = write_in_demo(shell, shown); !written) {
            shell.show_toast(not_saved(written.error()), ToastKind::Error);
            shell.reload_data();
        }
        return;
    }
    run_account_write(shell, std::move(changes), nullptr, [](Shell& self, Result<Account> result) {
        if (!result) self.show_toast(not_saved(result.error()), ToastKind::Error);
    });
}

}  // namespace quillery
