#pragma once

// Russian full names whose three parts agree in gender: "Иванов Сергей Петрович",
// "Иванова Анна Петровна".

#include <string>

namespace fund::demo {

class DemoRandom;

struct Person {
    bool female = false;
    std::string surname;
    std::string firstName;
    std::string patronymic;
};

class RussianNames {
public:
    static Person person(DemoRandom& random);
    // The feminine form of a masculine surname: Иванов -> Иванова, Вишневский ->
    // Вишневская, Толстой -> Толстая; Шевченко and Черных stay as they are.
    static std::string feminineSurname(const std::string& masculine);
};

} // namespace fund::demo
