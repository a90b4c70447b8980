<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Fund</name>
    <message>
        <source>&amp;Insert</source>
        <translation>&amp;Добавить</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>&amp;Изменить</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>&amp;Выбрать</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>Access Denied</source>
        <translation>Доступ запрещён</translation>
    </message>
    <message>
        <source>File Is Already Locked</source>
        <translation>Файл уже заблокирован</translation>
    </message>
    <message>
        <source>Record Not Available</source>
        <translation>Записи больше нет</translation>
    </message>
    <message>
        <source>Record Not Found</source>
        <translation>Запись не найдена</translation>
    </message>
    <message>
        <source>File Not Open</source>
        <translation>Файл не открыт</translation>
    </message>
    <message>
        <source>Creates Duplicate Key</source>
        <translation>Повторяющееся значение ключа</translation>
    </message>
    <message>
        <source>Key File Must Be Rebuilt</source>
        <translation>Ключ нужно перестроить</translation>
    </message>
    <message>
        <source>Invalid Record Declaration</source>
        <translation>Неверное описание записи</translation>
    </message>
    <message>
        <source>File Already Open</source>
        <translation>Файл уже открыт</translation>
    </message>
    <message>
        <source>Record Changed By Another Station</source>
        <translation>Запись изменена на другом рабочем месте</translation>
    </message>
    <message>
        <source>File System Error</source>
        <translation>Ошибка файловой системы</translation>
    </message>
    <message>
        <source>Unknown picture</source>
        <translation>Неизвестный формат поля</translation>
    </message>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 — не число</translation>
    </message>
    <message>
        <source>Value %1 is negative; the field takes no sign</source>
        <translation>Значение %1 отрицательно, а поле не принимает знака</translation>
    </message>
    <message>
        <source>Value %1 does not fit the field (at most %2 digits before the point)</source>
        <translation>Значение %1 не помещается в поле (не более %2 цифр до запятой)</translation>
    </message>
    <message>
        <source>Value %1 does not fit the field (at most %2 digits)</source>
        <translation>Значение %1 не помещается в поле (не более %2 цифр)</translation>
    </message>
    <message>
        <source>Value %1 does not fit the field (whole numbers only)</source>
        <translation>Значение %1 не помещается в поле (только целые числа)</translation>
    </message>
    <message>
        <source>Value %1 has too many decimals (at most %2)</source>
        <translation>У значения %1 слишком много знаков после запятой (не более %2)</translation>
    </message>
    <message>
        <source>%1 is not a date (type dd.mm.yyyy)</source>
        <translation>%1 — не дата (введите дд.мм.гггг)</translation>
    </message>
    <message>
        <source>Date %1 is outside the calendar (29.12.1800 to 31.12.9999)</source>
        <translation>Дата %1 вне календаря (с 29.12.1800 по 31.12.9999)</translation>
    </message>
    <message>
        <source>Date %1 does not exist</source>
        <translation>Даты %1 не существует</translation>
    </message>
    <message>
        <source>Text is not valid UTF-8</source>
        <translation>Текст содержит неверные символы</translation>
    </message>
    <message>
        <source>The character &apos;%1&apos; cannot be stored (it is not in Windows-1251)</source>
        <translation>Символ «%1» нельзя сохранить (его нет в кодировке Windows-1251)</translation>
    </message>
    <message>
        <source>Text is longer than %1 characters</source>
        <translation>Текст длиннее %1 символов</translation>
    </message>
    <message>
        <source>Invalid entry</source>
        <translation>Неверное значение</translation>
    </message>
    <message>
        <source>Housing fund</source>
        <translation>Жилищный фонд</translation>
    </message>
    <message>
        <source>Halt</source>
        <translation>Остановка программы</translation>
    </message>
    <message>
        <source>Browsing Records</source>
        <translation>Просмотр записей</translation>
    </message>
    <message>
        <source>sdind:</source>
        <translation>Пара по сдаваемому:</translation>
    </message>
    <message>
        <source>ind:</source>
        <translation>Пара по получаемому:</translation>
    </message>
    <message>
        <source>Change the Report Display</source>
        <translation>Число страниц на экране</translation>
    </message>
    <message>
        <source>Pages Displayed</source>
        <translation>Показывать страниц</translation>
    </message>
    <message>
        <source>Across</source>
        <translation>По горизонтали</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>По вертикали</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Jump to a Report Page</source>
        <translation>Переход к странице отчёта</translation>
    </message>
    <message>
        <source>&amp;Page:</source>
        <translation>&amp;Страница:</translation>
    </message>
    <message>
        <source>Select a page of the report</source>
        <translation>Выберите страницу отчёта</translation>
    </message>
    <message>
        <source>Jump to the selected page</source>
        <translation>Перейти к выбранной странице</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Cancel this selection</source>
        <translation>Отменить выбор</translation>
    </message>
    <message>
        <source>No &amp;Zoom</source>
        <translation>&amp;Без увеличения</translation>
    </message>
    <message>
        <source>No Zoom</source>
        <translation>Без увеличения</translation>
    </message>
    <message>
        <source>Page &amp;Width</source>
        <translation>По &amp;ширине страницы</translation>
    </message>
    <message>
        <source>Page Width</source>
        <translation>По ширине страницы</translation>
    </message>
    <message>
        <source>Zoom (Page Width)</source>
        <translation>Масштаб: по ширине страницы</translation>
    </message>
    <message>
        <source>&amp;50 Percent</source>
        <translation>&amp;50 процентов</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>Zoom (50%)</source>
        <translation>Масштаб: 50%</translation>
    </message>
    <message>
        <source>&amp;75 Percent</source>
        <translation>&amp;75 процентов</translation>
    </message>
    <message>
        <source>75%</source>
        <translation>75%</translation>
    </message>
    <message>
        <source>Zoom (75%)</source>
        <translation>Масштаб: 75%</translation>
    </message>
    <message>
        <source>&amp;100 Percent</source>
        <translation>&amp;100 процентов</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>Zoom (100%)</source>
        <translation>Масштаб: 100%</translation>
    </message>
    <message>
        <source>&amp;200 Percent</source>
        <translation>&amp;200 процентов</translation>
    </message>
    <message>
        <source>200%</source>
        <translation>200%</translation>
    </message>
    <message>
        <source>Zoom (200%)</source>
        <translation>Масштаб: 200%</translation>
    </message>
    <message>
        <source>&amp;300 Percent</source>
        <translation>&amp;300 процентов</translation>
    </message>
    <message>
        <source>300%</source>
        <translation>300%</translation>
    </message>
    <message>
        <source>Zoom (300%)</source>
        <translation>Масштаб: 300%</translation>
    </message>
    <message>
        <source>Report Preview</source>
        <translation>Просмотр отчёта</translation>
    </message>
    <message>
        <source>Enter a page number from 1 to %1</source>
        <translation>Введите номер страницы от 1 до %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Печать</translation>
    </message>
    <message>
        <source>Print the report</source>
        <translation>Напечатать отчёт</translation>
    </message>
    <message>
        <source>&amp;Save as PDF…</source>
        <translation>&amp;Сохранить в PDF…</translation>
    </message>
    <message>
        <source>Save the report as a PDF file without printing it</source>
        <translation>Сохранить отчёт в файл PDF, не печатая</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>Exit without printing the report</source>
        <translation>Выйти, не печатая отчёт</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;Next Page(s)</source>
        <translation>С&amp;ледующие страницы</translation>
    </message>
    <message>
        <source>View the next page or pages of the report</source>
        <translation>Показать следующую страницу или страницы отчёта</translation>
    </message>
    <message>
        <source>&amp;Previous Page(s)</source>
        <translation>&amp;Предыдущие страницы</translation>
    </message>
    <message>
        <source>View the previous page or pages of the report</source>
        <translation>Показать предыдущую страницу или страницы отчёта</translation>
    </message>
    <message>
        <source>&amp;Jump to a page</source>
        <translation>Пере&amp;йти к странице</translation>
    </message>
    <message>
        <source>Jump to a specific page of the report</source>
        <translation>Перейти к нужной странице отчёта</translation>
    </message>
    <message>
        <source>&amp;Change Display</source>
        <translation>&amp;Число страниц на экране</translation>
    </message>
    <message>
        <source>Change the number of pages displayed</source>
        <translation>Изменить число страниц на экране</translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation>&amp;Масштаб</translation>
    </message>
    <message>
        <source>Print this report</source>
        <translation>Напечатать этот отчёт</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Zoom in on a page of the report</source>
        <translation>Увеличить страницу отчёта</translation>
    </message>
    <message>
        <source>&amp;Across:</source>
        <translation>По &amp;горизонтали:</translation>
    </message>
    <message>
        <source>Select the number of thumbnails in a row</source>
        <translation>Число страниц в ряду</translation>
    </message>
    <message>
        <source>&amp;Down:</source>
        <translation>По &amp;вертикали:</translation>
    </message>
    <message>
        <source>Select the number of thumbnails in a column</source>
        <translation>Число страниц в столбце</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Страница %1 из %2</translation>
    </message>
    <message>
        <source>Pages %1-%2 of %3</source>
        <translation>Страницы %1-%2 из %3</translation>
    </message>
    <message>
        <source>Save the Report as PDF</source>
        <translation>Сохранение отчёта в PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>The PDF file could not be written: </source>
        <translation>Не удалось записать файл PDF: </translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Выполнение...</translation>
    </message>
    <message>
        <source>0% Completed</source>
        <translation>Готово 0%</translation>
    </message>
    <message>
        <source>% Completed</source>
        <translation>% готово</translation>
    </message>
    <message>
        <source>Print Error</source>
        <translation>Ошибка печати</translation>
    </message>
    <message>
        <source>Generating Report</source>
        <translation>Формирование отчёта</translation>
    </message>
    <message>
        <source>Update the Base File</source>
        <translation>Клиент</translation>
    </message>
    <message>
        <source>Adding a Base Record</source>
        <translation>Добавление клиента</translation>
    </message>
    <message>
        <source>n:</source>
        <translation>Номер пары:</translation>
    </message>
    <message>
        <source>num 1:</source>
        <translation>Номер клиента 1:</translation>
    </message>
    <message>
        <source>num 2:</source>
        <translation>Номер клиента 2:</translation>
    </message>
    <message>
        <source>data 1:</source>
        <translation>Дата договора 1:</translation>
    </message>
    <message>
        <source>data 2:</source>
        <translation>Дата договора 2:</translation>
    </message>
    <message>
        <source>numk 1:</source>
        <translation>№ договора 1:</translation>
    </message>
    <message>
        <source>numk 2:</source>
        <translation>№ договора 2:</translation>
    </message>
    <message>
        <source>nom 1:</source>
        <translation>Фамилия 1:</translation>
    </message>
    <message>
        <source>nom 2:</source>
        <translation>Фамилия 2:</translation>
    </message>
    <message>
        <source>prenom 1:</source>
        <translation>Имя 1:</translation>
    </message>
    <message>
        <source>prenom 2:</source>
        <translation>Имя 2:</translation>
    </message>
    <message>
        <source>papa 1:</source>
        <translation>Отчество 1:</translation>
    </message>
    <message>
        <source>papa 2:</source>
        <translation>Отчество 2:</translation>
    </message>
    <message>
        <source>plob 1:</source>
        <translation>Пл. общая 1:</translation>
    </message>
    <message>
        <source>plob 2:</source>
        <translation>Пл. общая 2:</translation>
    </message>
    <message>
        <source>cenam 21:</source>
        <translation>Цена м2 (1):</translation>
    </message>
    <message>
        <source>cenam 22:</source>
        <translation>Цена м2 (2):</translation>
    </message>
    <message>
        <source>kolkom 1:</source>
        <translation>Комнат 1:</translation>
    </message>
    <message>
        <source>kolkom 2:</source>
        <translation>Комнат 2:</translation>
    </message>
    <message>
        <source>etag 1:</source>
        <translation>Этаж 1:</translation>
    </message>
    <message>
        <source>etag 2:</source>
        <translation>Этаж 2:</translation>
    </message>
    <message>
        <source>region 1:</source>
        <translation>Район 1:</translation>
    </message>
    <message>
        <source>region 2:</source>
        <translation>Район 2:</translation>
    </message>
    <message>
        <source>sdkolkom 1:</source>
        <translation>Сдаёт комнат 1:</translation>
    </message>
    <message>
        <source>sdkolkom 2:</source>
        <translation>Сдаёт комнат 2:</translation>
    </message>
    <message>
        <source>sdetag 1:</source>
        <translation>Сдаёт этаж 1:</translation>
    </message>
    <message>
        <source>sdetag 2:</source>
        <translation>Сдаёт этаж 2:</translation>
    </message>
    <message>
        <source>sdregion 1:</source>
        <translation>Сдаёт район 1:</translation>
    </message>
    <message>
        <source>sdregion 2:</source>
        <translation>Сдаёт район 2:</translation>
    </message>
    <message>
        <source>sdcenam 21:</source>
        <translation>Сдаёт цена м2 (1):</translation>
    </message>
    <message>
        <source>sdcenam 22:</source>
        <translation>Сдаёт цена м2 (2):</translation>
    </message>
    <message>
        <source>sdsum 1:</source>
        <translation>Сдаёт цена общая 1:</translation>
    </message>
    <message>
        <source>sdsum 2:</source>
        <translation>Сдаёт цена общая 2:</translation>
    </message>
    <message>
        <source>sdplob 1:</source>
        <translation>Сдаёт пл. общая 1:</translation>
    </message>
    <message>
        <source>sdplob 2:</source>
        <translation>Сдаёт пл. общая 2:</translation>
    </message>
    <message>
        <source>Setup Printer</source>
        <translation>Установка принтера</translation>
    </message>
    <message>
        <source>Exit this application</source>
        <translation>Выйти из программы</translation>
    </message>
    <message>
        <source>Create and Arrange windows</source>
        <translation>Расположение окон</translation>
    </message>
    <message>
        <source>Make all open windows visible</source>
        <translation>Показать все открытые окна рядом</translation>
    </message>
    <message>
        <source>Stack all open windows</source>
        <translation>Расположить открытые окна каскадом</translation>
    </message>
    <message>
        <source>Align all window icons</source>
        <translation>Выстроить значки свёрнутых окон</translation>
    </message>
    <message>
        <source>Invalid File</source>
        <translation>Неверный файл</translation>
    </message>
    <message>
        <source>Invalid File!</source>
        <translation>Неверный файл!</translation>
    </message>
    <message>
        <source>Invalid Key</source>
        <translation>Неверный ключ</translation>
    </message>
    <message>
        <source>Invalid Key!</source>
        <translation>Неверный ключ!</translation>
    </message>
    <message>
        <source>Key Rebuild Error</source>
        <translation>Ошибка перестройки ключа</translation>
    </message>
    <message>
        <source>Error Rebuilding Key!</source>
        <translation>Ошибка перестройки ключа!</translation>
    </message>
    <message>
        <source>File Creation Error</source>
        <translation>Ошибка создания файла</translation>
    </message>
    <message>
        <source>File Creation Error!</source>
        <translation>Ошибка создания файла!</translation>
    </message>
    <message>
        <source>Record Insert Error</source>
        <translation>Ошибка добавления записи</translation>
    </message>
    <message>
        <source>Update Operation Error</source>
        <translation>Ошибка изменения записи</translation>
    </message>
    <message>
        <source>Record Update Error</source>
        <translation>Ошибка сохранения записи</translation>
    </message>
    <message>
        <source>Delete Operation Error</source>
        <translation>Ошибка удаления записи</translation>
    </message>
    <message>
        <source>Invalid Request</source>
        <translation>Недопустимый запрос</translation>
    </message>
    <message>
        <source>Duplicate Key Error</source>
        <translation>Повтор ключа</translation>
    </message>
    <message>
        <source>Auto Increment Error</source>
        <translation>Ошибка нумерации</translation>
    </message>
    <message>
        <source>File Access Error</source>
        <translation>Ошибка доступа к файлу</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>Подтверждение удаления</translation>
    </message>
    <message>
        <source>Transaction Framing Error</source>
        <translation>Ошибка транзакции</translation>
    </message>
    <message>
        <source>Record Retrieval Error</source>
        <translation>Ошибка чтения записи</translation>
    </message>
    <message>
        <source>View Open Error</source>
        <translation>Ошибка открытия выборки</translation>
    </message>
    <message>
        <source>Record Was Not Updated</source>
        <translation>Запись не сохранена</translation>
    </message>
    <message>
        <source>Error: (%1) accessing %2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при обращении к файлу %2. Нажмите OK, чтобы завершить программу.</translation>
    </message>
    <message>
        <source>%2 key file is invalid.  Do you want to rebuild the key?</source>
        <translation>Ключ файла %2 испорчен. Перестроить ключ?</translation>
    </message>
    <message>
        <source>Error: (%1) repairing key for %2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при перестройке ключа файла %2. Нажмите OK, чтобы завершить программу.</translation>
    </message>
    <message>
        <source>Error: (%1) creating %2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при создании файла %2. Нажмите OK, чтобы завершить программу.</translation>
    </message>
    <message>
        <source>Error: (%1) opening created file:%2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при открытии созданного файла:%2. Нажмите OK, чтобы завершить программу.</translation>
    </message>
    <message>
        <source>An error was experienced during the update of record.  Error: %1.</source>
        <translation>Запись не удалось сохранить. Ошибка: %1.</translation>
    </message>
    <message>
        <source>An error (%1) was experienced when attempting to update a record from the file.  Probable Cause: %2.</source>
        <translation>Ошибка (%1) при изменении записи файла. Вероятная причина: %2.</translation>
    </message>
    <message>
        <source>An error was experienced changing this record.  Do you want to try to save again?</source>
        <translation>Изменение записи не удалось. Попробовать сохранить снова?</translation>
    </message>
    <message>
        <source>An error (%1) was experienced when attempting to delete a record from the file %2.</source>
        <translation>Ошибка (%1) при удалении записи из файла %2.</translation>
    </message>
    <message>
        <source>An error was experienced deleting this record.  Do you want to try to save again?</source>
        <translation>Удаление записи не удалось. Попробовать снова?</translation>
    </message>
    <message>
        <source>This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK to return to the calling procedure</source>
        <translation>В этом окне записи не добавляются. Нажмите OK, чтобы вернуться.</translation>
    </message>
    <message>
        <source>This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK to return to the calling procedure</source>
        <translation>В этом окне записи не изменяются. Нажмите OK, чтобы вернуться.</translation>
    </message>
    <message>
        <source>Adding this record creates a duplicate entry for the key:%2</source>
        <translation>Такая запись повторяет значение ключа:%2</translation>
    </message>
    <message>
        <source>Attempts to automatically number this record have failed.  Error: %1.</source>
        <translation>Не удалось присвоить записи номер. Ошибка: %1.</translation>
    </message>
    <message>
        <source>File (%2) could not be opened.  Error: %1.</source>
        <translation>Файл (%2) не удалось открыть. Ошибка: %1.</translation>
    </message>
    <message>
        <source>You&apos;ve selected to delete the highlighted record.  Press OK to confirm deletion of this record.</source>
        <translation>Выбрано удаление выделенной записи. Нажмите OK, чтобы удалить её.</translation>
    </message>
    <message>
        <source>Error: (%1) attempting to frame the %4 transaction on %3.  %2 transaction cancelled.</source>
        <translation>Ошибка (%1) при начале транзакции «%2» для файла %3. Транзакция отменена.</translation>
    </message>
    <message>
        <source>Error: (%1) attempting to access a record from the %2 file.  Returning to previous window.</source>
        <translation>Ошибка (%1) при чтении записи из файла %2. Возврат в предыдущее окно.</translation>
    </message>
    <message>
        <source>Error: (%1) attempting to open the current VIEW. Filter and Range Limits ignored.</source>
        <translation>Ошибка (%1) при открытии выборки. Отбор записей не применён.</translation>
    </message>
    <message>
        <source>This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or %2 to recall your changes.</source>
        <translation>Эту запись изменили на другом рабочем месте. Сейчас будут показаны эти изменения. Чтобы вернуть свои значения, нажмите %2 в поле.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Изменение</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>The text holds a character the data files cannot store.</source>
        <translation>В тексте есть символ, который нельзя сохранить в файлах данных.</translation>
    </message>
    <message>
        <source>The text is longer than %1 characters.</source>
        <translation>Текст длиннее %1 символов.</translation>
    </message>
    <message>
        <source>The value must lie between 0 and 255.</source>
        <translation>Значение должно быть от 0 до 255.</translation>
    </message>
    <message>
        <source>The value has more digits than the field holds.</source>
        <translation>В значении больше цифр, чем вмещает поле.</translation>
    </message>
    <message>
        <source>Browse the Region File</source>
        <translation>Районы</translation>
    </message>
    <message>
        <source>80L(2)|M~region~L(2)@s20@</source>
        <translation>80L(2)|M~Район~L(2)@s20@</translation>
    </message>
    <message>
        <source>REG:reg_key</source>
        <translation>По названию</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Update the Kredit File</source>
        <translation>Кредит</translation>
    </message>
    <message>
        <source>Update the Novoe File</source>
        <translation>Новый дом</translation>
    </message>
    <message>
        <source>Adding a Region Record</source>
        <translation>Добавление района</translation>
    </message>
    <message>
        <source>Changing a Region Record</source>
        <translation>Изменение района</translation>
    </message>
    <message>
        <source>Update the Region File</source>
        <translation>Район</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>region:</source>
        <translation>Район:</translation>
    </message>
    <message>
        <source>Update the Podbor File</source>
        <translation>Пара клиентов</translation>
    </message>
    <message>
        <source>General (cont.)</source>
        <translation>Общие (продолжение)</translation>
    </message>
    <message>
        <source>General (cont. 2 )</source>
        <translation>Общие (продолжение 2)</translation>
    </message>
    <message>
        <source>General (cont. 3 )</source>
        <translation>Общие (продолжение 3)</translation>
    </message>
    <message>
        <source>Adding a Variant Record</source>
        <translation>Добавление варианта</translation>
    </message>
    <message>
        <source>Changing a Variant Record</source>
        <translation>Изменение варианта</translation>
    </message>
    <message>
        <source>Update the Variant File</source>
        <translation>Вариант</translation>
    </message>
    <message>
        <source>num:</source>
        <translation>Номер клиента:</translation>
    </message>
    <message>
        <source>nasvanie:</source>
        <translation>Название дома:</translation>
    </message>
    <message>
        <source>cenam 2:</source>
        <translation>Цена м2:</translation>
    </message>
    <message>
        <source>The report could not be printed: no printer is available or the printer refused the job. Choose another printer (or printing to a PDF file) and print the report again?</source>
        <translation>Отчёт не напечатан: принтер недоступен или отказался от задания. Выбрать другой принтер (или печать в файл PDF) и напечатать отчёт снова?</translation>
    </message>
    <message>
        <source>Value %1 does not fit the field (at most 1 digit before the point)</source>
        <translation>Значение %1 не помещается в поле (не более 1 цифры до запятой)</translation>
    </message>
    <message>
        <source>Value %1 does not fit the field (at most 1 digit)</source>
        <translation>Значение %1 не помещается в поле (не более 1 цифры)</translation>
    </message>
    <message>
        <source>Print the contracts on the fund&apos;s pre-printed forms instead of plain sheets</source>
        <translation>Печатать договоры на бланках фонда, а не на чистых листах</translation>
    </message>
    <message>
        <source>Record Was Deleted</source>
        <translation>Запись удалена</translation>
    </message>
    <message>
        <source>This record was deleted by another station. Nothing was changed; the list now shows the records around it.</source>
        <translation>Эту запись удалила другая рабочая станция. Ничего не изменено; список показывает соседние записи.</translation>
    </message>
    <message>
        <source>This record was deleted by another station. Press Yes to store your entries as a new record, or No to discard them.</source>
        <translation>Эту запись удалила другая рабочая станция. Нажмите «Да», чтобы сохранить введенные данные как новую запись, или «Нет», чтобы отказаться от них.</translation>
    </message>
    <message>
        <source>Usage: housingfund-demo DIR [CLIENTS]
Fills the new working directory DIR with a sample of the fund&apos;s data: districts,
credit amounts, new buildings and CLIENTS clients (default %1, at most %2).
A directory that already holds data files is left alone (exit code %3).
</source>
        <translation>Запуск: housingfund-demo ПАПКА [КЛИЕНТОВ]
Заполняет новую рабочую папку ПАПКА примером данных фонда: районы,
суммы кредита, новые дома и КЛИЕНТОВ клиентов (по умолчанию %1, не больше %2).
Папка, в которой уже есть файлы данных, не меняется (код выхода %3).
</translation>
    </message>
    <message>
        <source>housingfund-demo: %1 is not a directory%2
</source>
        <translation>housingfund-demo: %1 — не папка%2
</translation>
    </message>
    <message>
        <source>housingfund-demo: %1 already holds data (%2).
The demo fills a new working directory only; nothing was changed.
</source>
        <translation>housingfund-demo: в папке %1 уже есть данные (%2).
Пример заполняет только новую рабочую папку; ничего не изменено.
</translation>
    </message>
    <message>
        <source>Filled %1: %2 clients (%3 want new housing only), %4 districts, %5 credit amounts (the fund&apos;s total %6), %7 new-building floors.
</source>
        <translation>Заполнена папка %1: клиентов %2 (только новое жильё хотят %3), районов %4, сумм кредита %5 (всего у фонда %6), этажей новых домов %7.
</translation>
    </message>
    <message>
        <source>Start the program in that directory; in the client list the two matching buttons
fill the pair list and the new-housing variants.
</source>
        <translation>Запустите программу в этой папке; в списке клиентов две кнопки подбора
заполнят список пар и варианты нового жилья.
</translation>
    </message>
    <message>
        <source>Check that no entry of the change log was edited or removed</source>
        <translation>Проверить, что ни одну запись журнала изменений не изменили и не удалили</translation>
    </message>
</context>
</TS>
