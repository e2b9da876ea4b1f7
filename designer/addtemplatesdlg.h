// The modeless "Add Templates" dialog: the template files (.fit) of the
// template folder by category (the folder itself is "Standard", each
// sub-folder a category of its own name), inserted into the view's form with
// Add; Cancel hides it. A category dropped for holding no template leaves the
// first one selected with its templates unlisted until the user picks it,
// also by picking the entry already shown. Also the file dialog that names a
// new template.
// Template and category names are kept as the file system spells them, in
// any letters.
#pragma once

#include <filesystem>

#include <wx/dialog.h>

class CFormsView;
class wxComboBox;
class wxListBox;

class CAddTemplatesDlg : public wxDialog {
public:
    static constexpr int kCategoryId = 1061;
    static constexpr int kTemplateListId = 1062;
    static constexpr int kAddId = 1063;

    CAddTemplatesDlg(wxWindow* parent, CFormsView& view);

    wxComboBox* Categories() const noexcept { return m_categories; }
    wxListBox* Templates() const noexcept { return m_templates; }

    // Lists the templates of the chosen category.
    void FillTemplates();
    // Inserts the chosen template into the view's form.
    void AddSelected();

private:
    void FillCategories();

    CFormsView& m_view;
    std::filesystem::path m_folder;
    wxComboBox* m_categories = nullptr;
    unsigned m_changes = 0; // of the chosen category, as the toolkit reports them
    wxListBox* m_templates = nullptr;
};

// Asks for the name of a new template file in the template folder, kept as
// typed in any letters; empty when the user cancelled. A name without an extension gets ".fit", asking before
// an existing template of that name is replaced (No gives empty as well).
std::filesystem::path AskTemplateSavePath(wxWindow* parent);
