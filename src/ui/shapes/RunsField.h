#pragma once

#include <functional>
#include <vector>

#include <QLineEdit>

namespace lumora {

// The run lengths typed as "1, 6, 12": committed on Return or when the field loses the keyboard.
// A text that does not read snaps back to the runs; a good one is shown in its tidy form.
class RunsField : public QLineEdit {
public:
    RunsField(std::vector<int> runs, std::function<void(const std::vector<int>&)> set, QWidget* parent = nullptr);
    // Runs from outside; what is being typed stays while the field has the keyboard.
    void setRuns(const std::vector<int>& runs);
    void commit();

private:
    std::vector<int> runs;
    std::function<void(const std::vector<int>&)> set;
};

}  // namespace lumora
