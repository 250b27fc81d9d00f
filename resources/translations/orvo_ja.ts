<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>ArchiveListModel</name>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Packed</source>
        <translation>圧縮後</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>圧縮率</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方式</translation>
    </message>
    <message>
        <source>CRC</source>
        <translation>CRC</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日時</translation>
    </message>
    <message>
        <source>Permission</source>
        <translation>パーミッション</translation>
    </message>
    <message>
        <source>UID</source>
        <translation>UID</translation>
    </message>
    <message>
        <source>GID</source>
        <translation>GID</translation>
    </message>
</context>
<context>
    <name>ArchiveView</name>
    <message>
        <source>Archive entries</source>
        <translation>アーカイブの項目</translation>
    </message>
</context>
<context>
    <name>BatchRun</name>
    <message>
        <source>Extracting %1 (%2 of %3)</source>
        <translation>%1 を展開しています（%2 / %3）</translation>
    </message>
    <message>
        <source>There is no such file.</source>
        <translation>そのようなファイルはありません。</translation>
    </message>
    <message>
        <source>The archive cannot be read: it is damaged or not an LHA archive.
</source>
        <translation>アーカイブを読み込めません。壊れているか、LHA アーカイブではありません。
</translation>
    </message>
    <message>
        <source>The archive is damaged; the entries before the damage are extracted.
</source>
        <translation>アーカイブが壊れています。壊れた箇所より前の項目を展開します。
</translation>
    </message>
    <message>
        <source>Cannot write into the folder %1.</source>
        <translation>フォルダ %1 に書き込めません。</translation>
    </message>
    <message>
        <source>Cannot write into the folder %1: %2</source>
        <translation>フォルダ %1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>Adding to %1</source>
        <translation>%1 に追加しています</translation>
    </message>
    <message>
        <source>Already in the archive, left as they are (--replace replaces them):
%1</source>
        <translation>書庫にすでにあるため、そのままにしました（--replace で置き換えます）:
%1</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 は通常のファイルではありません</translation>
    </message>
    <message>
        <source>The archive is damaged; it was read past the damage (recovery), and every entry found is extracted.
</source>
        <translation>書庫は壊れています。壊れた箇所の先も読み込み(修復)、見つかった項目をすべて展開します。
</translation>
    </message>
</context>
<context>
    <name>BatchWindow</name>
    <message>
        <source>Stop</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>中止しています...</translation>
    </message>
</context>
<context>
    <name>EntryFilter</name>
    <message>
        <source>%1 of %2 entries</source>
        <translation>%2 項目中 %1 項目</translation>
    </message>
</context>
<context>
    <name>EntryReader</name>
    <message>
        <source>The archive tool stopped unexpectedly.</source>
        <translation>アーカイブツールが予期せず終了しました。</translation>
    </message>
    <message>
        <source>The archive tool ended with status %1.</source>
        <translation>アーカイブツールが終了コード %1 で終了しました。</translation>
    </message>
    <message>
        <source>The archive tool could not be started: %1</source>
        <translation>アーカイブツールを起動できませんでした: %1</translation>
    </message>
</context>
<context>
    <name>FindAndPreview</name>
    <message>
        <source>&amp;Find…</source>
        <translation>検索(&amp;F)…</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>プレビュー(&amp;V)</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find:</source>
        <translation>検索:</translation>
    </message>
    <message>
        <source>Part of a name; * and ? as wildcards</source>
        <translation>名前の一部（* と ? はワイルドカード）</translation>
    </message>
    <message>
        <source>Find in the list</source>
        <translation>一覧の中を検索</translation>
    </message>
    <message>
        <source>Show all entries</source>
        <translation>すべての項目を表示</translation>
    </message>
    <message>
        <source>Close the search field</source>
        <translation>検索欄を閉じる</translation>
    </message>
</context>
<context>
    <name>NamesFile</name>
    <message>
        <source>Cannot use the temporary folder &quot;%1&quot;: %2</source>
        <translation>一時フォルダ「%1」を使えません: %2</translation>
    </message>
    <message>
        <source>Cannot use the temporary folder &quot;%1&quot;: it is not a private folder of this user</source>
        <translation>一時フォルダ「%1」を使えません: このユーザー専用のフォルダではありません</translation>
    </message>
    <message>
        <source>Cannot write the list of names in &quot;%1&quot;: %2</source>
        <translation>「%1」に名前の一覧を書き込めません: %2</translation>
    </message>
</context>
<context>
    <name>Orvo</name>
    <message>
        <source>Stopped.</source>
        <translation>中止しました。</translation>
    </message>
    <message>
        <source>Not everything could be extracted.</source>
        <translation>一部のファイルを展開できませんでした。</translation>
    </message>
    <message>
        <source>Not everything could be added to the archive.</source>
        <translation>一部のファイルをアーカイブに追加できませんでした。</translation>
    </message>
    <message>
        <source>LHA archives (*.lzh *.lha *.lhz)</source>
        <translation>LHA アーカイブ (*.lzh *.lha *.lhz)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Select archive</source>
        <translation>アーカイブを選択</translation>
    </message>
    <message>
        <source>Select Files</source>
        <translation>ファイルを選択</translation>
    </message>
    <message>
        <source>Select Files to Add</source>
        <translation>追加するファイルを選択</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Select one or more files</source>
        <translation>ファイルを 1 つ以上選択してください</translation>
    </message>
    <message>
        <source>Select zip file</source>
        <translation>ZIP ファイルを選択</translation>
    </message>
    <message>
        <source>application/zip (*.zip)</source>
        <translation type="vanished">ZIP ファイル (*.zip)</translation>
    </message>
    <message>
        <source>New archive</source>
        <translation>新規アーカイブ</translation>
    </message>
    <message>
        <source>Select a name and location for the new archive</source>
        <translation>新しいアーカイブの名前と保存場所を選択してください</translation>
    </message>
    <message>
        <source>Select folder to extract to</source>
        <translation>展開先のフォルダを選択</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Select Folder to Add</source>
        <translation>追加するフォルダを選択</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>フォルダを追加</translation>
    </message>
    <message>
        <source>Are you sure you want to delete these files from the archive?</source>
        <translation type="vanished">これらのファイルをアーカイブから削除してもよろしいですか？</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>File exists! Overwrite?
</source>
        <translation type="vanished">ファイルが既に存在します。上書きしますか？
</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="vanished">上書き</translation>
    </message>
    <message>
        <source>Overwrite all</source>
        <translation type="vanished">すべて上書き</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>%1 already exists.</source>
        <translation>%1 は既に存在します。</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置き換える</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>両方とも残す</translation>
    </message>
    <message>
        <source>A job is running. Stop it and quit?</source>
        <translation>処理を実行中です。中止して終了しますか？</translation>
    </message>
    <message>
        <source>Stop and Quit</source>
        <translation>中止して終了</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Overwrite?</source>
        <translation>上書きしますか？</translation>
    </message>
    <message>
        <source>Overwriting %1</source>
        <translation>%1 を上書きしています</translation>
    </message>
    <message>
        <source>Overwriting %1 files</source>
        <translation>%1 個のファイルを上書きしています</translation>
    </message>
    <message>
        <source>lha64 ended with status %1.</source>
        <translation>lha64 が終了コード %1 で終了しました。</translation>
    </message>
    <message>
        <source>... and %1 more.</source>
        <translation>...ほか %1 件。</translation>
    </message>
    <message>
        <source>Cannot create the temporary folder &quot;%1&quot;</source>
        <translation type="vanished">一時フォルダ「%1」を作成できません</translation>
    </message>
    <message>
        <source>Cannot write the list of names in &quot;%1&quot;: %2</source>
        <translation type="vanished">「%1」に名前の一覧を書き込めません: %2</translation>
    </message>
    <message>
        <source>No temporary folder is available</source>
        <translation>使用できる一時フォルダがありません</translation>
    </message>
    <message>
        <source>Cannot create a folder in &quot;%1&quot;: %2</source>
        <translation>「%1」にフォルダを作成できません: %2</translation>
    </message>
    <message>
        <source>Cannot remove the temporary folder &quot;%1&quot;</source>
        <translation>一時フォルダ「%1」を削除できません</translation>
    </message>
    <message>
        <source>%1 is damaged; no ZIP file was written</source>
        <translation>%1 は壊れています。ZIP ファイルは作成されませんでした</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be extracted from the archive; no ZIP file was written</source>
        <translation>「%1」をアーカイブから展開できませんでした。ZIP ファイルは作成されませんでした</translation>
    </message>
    <message>
        <source>%1 could not be read to its end; no ZIP file was written</source>
        <translation>%1 を最後まで読み込めませんでした。ZIP ファイルは作成されませんでした</translation>
    </message>
    <message>
        <source>Zipping...</source>
        <translation>ZIP に圧縮しています...</translation>
    </message>
    <message>
        <source>%1 unpacks to %2, but the temporary folder&apos;s disk has only %3 free; nothing was converted</source>
        <translation>%1 は展開すると %2 になりますが、一時フォルダのディスクの空きは %3 しかありません。何も変換されませんでした</translation>
    </message>
    <message>
        <source>The temporary folder&apos;s disk became full while %1 was unpacked; what was unpacked has been removed and nothing was converted</source>
        <translation>%1 の展開中に一時フォルダのディスクがいっぱいになりました。展開したものは削除し、何も変換されませんでした</translation>
    </message>
    <message>
        <source>The ZIP file &quot;%1&quot; does not exist</source>
        <translation>ZIP ファイル「%1」は存在しません</translation>
    </message>
    <message>
        <source>Unzipping...</source>
        <translation>ZIP を展開しています...</translation>
    </message>
    <message>
        <source>The ZIP file &quot;%1&quot; holds nothing to convert</source>
        <translation>ZIP ファイル「%1」には変換するものがありません</translation>
    </message>
    <message>
        <source>Cannot write a new file in &quot;%1&quot;</source>
        <translation>「%1」に新しいファイルを書き込めません</translation>
    </message>
    <message>
        <source>%1 could not be converted to an LHA archive</source>
        <translation>%1 を LHA アーカイブに変換できませんでした</translation>
    </message>
    <message>
        <source>Cannot move %1 to %2: %3</source>
        <translation>%1 を %2 に移動できません: %3</translation>
    </message>
    <message>
        <source>No free name for %1 in %2</source>
        <translation>%2 に %1 の空いている名前がありません</translation>
    </message>
    <message>
        <source>Orvo opens, creates, fills and extracts LHA (LZH) archives.
Without an option it opens the window and the archives named; a window
that is already open takes them instead.

The batch modes below work without the window: a small progress window
with Stop shows how far they are, a failure is reported in words, and the
exit status is 1 when anything failed or was stopped. Extraction never
overwrites: an archive holding one top-level entry gives that entry, one
holding more gives a folder named after the archive, and a name that is
taken becomes &quot;NAME (2)&quot;, &quot;NAME (3)&quot; and so on.</source>
        <translation>Orvo は LHA (LZH) 書庫を開き、作成し、追加し、展開します。
オプションなしではウィンドウを開き、指定した書庫を開きます。すでに開いている
ウィンドウがあれば、そちらが受け取ります。

以下の一括モードはウィンドウなしで動きます。進み具合は「中止」ボタンのある
小さなウィンドウに示され、失敗は文章で報告され、失敗または中止があれば終了
ステータスは 1 です。展開は決して上書きしません。最上位の項目が一つの書庫は
その項目を、複数の書庫は書庫名のフォルダーを作り、使われている名前は
「NAME (2)」「NAME (3)」のようになります。</translation>
    </message>
    <message>
        <source>Extract each ARCHIVE beside itself.</source>
        <translation>各 ARCHIVE をそれ自身の隣に展開します。</translation>
    </message>
    <message>
        <source>Extract each ARCHIVE into the folder DIR.</source>
        <translation>各 ARCHIVE をフォルダー DIR に展開します。</translation>
    </message>
    <message>
        <source>Ask for a folder, then extract each ARCHIVE into it.</source>
        <translation>フォルダーを尋ね、各 ARCHIVE をそこに展開します。</translation>
    </message>
    <message>
        <source>Ask for the name and folder of a new archive (NAME.lzh beside the first FILE; a single folder gives its own name) and add the FILEs to it, with the method, header level and name encoding of the settings. Without FILEs, asks for them first.</source>
        <translation>新しい書庫の名前とフォルダーを尋ね（最初の FILE の隣の NAME.lzh。フォルダー一つならその名前）、設定の圧縮方法、ヘッダーレベル、名前の符号化で FILE を追加します。FILE がなければ先にそれを尋ねます。</translation>
    </message>
    <message>
        <source>Add the FILEs to ARCHIVE without asking (a missing ARCHIVE is created). An entry of the same name is left as it is and named in the report, and the exit status is 1, unless --replace or --skip-existing is given.</source>
        <translation>尋ねずに FILE を ARCHIVE に追加します（ARCHIVE がなければ作成）。--replace も --skip-existing もなければ、同じ名前の項目はそのまま残して報告に名前を挙げ、終了ステータスは 1 です。</translation>
    </message>
    <message>
        <source>With --add-to: replace the entries of the same names.</source>
        <translation>--add-to と共に: 同じ名前の項目を置き換えます。</translation>
    </message>
    <message>
        <source>With --add-to: leave the entries of the same names as they are, and add only the new names.</source>
        <translation>--add-to と共に: 同じ名前の項目はそのままにし、新しい名前だけを追加します。</translation>
    </message>
    <message>
        <source>Archives to open or extract, or files to add.</source>
        <translation>開く・展開する書庫、または追加するファイル。</translation>
    </message>
    <message>
        <source>Try &apos;orvo --help&apos;.</source>
        <translation>「orvo --help」を参照してください。</translation>
    </message>
    <message>
        <source>Added %1</source>
        <translation>追加しました %1</translation>
    </message>
    <message>
        <source>Adding %1</source>
        <translation>追加しています %1</translation>
    </message>
    <message>
        <source>Extracted %1</source>
        <translation>展開しました %1</translation>
    </message>
    <message>
        <source>Extracting %1</source>
        <translation>展開しています %1</translation>
    </message>
    <message>
        <source>Deleted %1</source>
        <translation>削除しました %1</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>削除しています %1</translation>
    </message>
    <message>
        <source>Testing %1</source>
        <translation>検査しています %1</translation>
    </message>
    <message>
        <source>ZIP archives (*.zip)</source>
        <translation>ZIP 書庫 (*.zip)</translation>
    </message>
    <message>
        <source>Delete 1 entry from the archive?</source>
        <translation>書庫から 1 個の項目を削除しますか？</translation>
    </message>
    <message>
        <source>Delete %1 entries from the archive?</source>
        <translation>書庫から %1 個の項目を削除しますか？</translation>
    </message>
    <message>
        <source>1 of them was not selected: it is inside a selected folder.</source>
        <translation>うち 1 個は選択されていませんが、選択したフォルダーの中にあります。</translation>
    </message>
    <message>
        <source>%1 of them were not selected: they are inside a selected folder.</source>
        <translation>うち %1 個は選択されていませんが、選択したフォルダーの中にあります。</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 はすでにあります。置き換えますか？</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>すべて置き換え</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>すべてスキップ</translation>
    </message>
    <message>
        <source>1 entry already exists in the archive.</source>
        <translation>書庫にすでに 1 個の項目があります。</translation>
    </message>
    <message>
        <source>%1 entries already exist in the archive.</source>
        <translation>書庫にすでに %1 個の項目があります。</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>ほか %1 個</translation>
    </message>
    <message>
        <source>Skip Existing</source>
        <translation>既存をスキップ</translation>
    </message>
    <message>
        <source>Cannot use the temporary folder &quot;%1&quot;: it is missing or not a private folder of this user</source>
        <translation>一時フォルダ「%1」を使えません: 見つからないか、このユーザー専用のフォルダではありません</translation>
    </message>
    <message>
        <source>%1 was left alone: a file of that name exists.</source>
        <translation>%1 はそのままです: 同じ名前のファイルがあります。</translation>
    </message>
    <message>
        <source>%1 is damaged: its CRC check failed.</source>
        <translation>%1 は壊れています: CRC 検査に失敗しました。</translation>
    </message>
    <message>
        <source>%1 is damaged: its data cannot be decoded.</source>
        <translation>%1 は壊れています: データを展開できません。</translation>
    </message>
    <message>
        <source>%1 was not extracted: its path leads out of the folder (&quot;..&quot;).</source>
        <translation>%1 は展開しませんでした: パスがフォルダーの外を指しています (&quot;..&quot;)。</translation>
    </message>
    <message>
        <source>%1 was not extracted: its name is not safe.</source>
        <translation>%1 は展開しませんでした: 名前が安全ではありません。</translation>
    </message>
    <message>
        <source>%1 was not extracted: the link points outside the folder.</source>
        <translation>%1 は展開しませんでした: リンクがフォルダーの外を指しています。</translation>
    </message>
    <message>
        <source>%1 was not extracted: a folder of that name exists.</source>
        <translation>%1 は展開しませんでした: 同じ名前のフォルダーがあります。</translation>
    </message>
    <message>
        <source>%1 uses a compression method that cannot be read.</source>
        <translation>%1 は読めない圧縮方式を使っています。</translation>
    </message>
    <message>
        <source>%1: the disk is full.</source>
        <translation>%1: ディスクがいっぱいです。</translation>
    </message>
    <message>
        <source>%1: the disk is read-only.</source>
        <translation>%1: ディスクは読み取り専用です。</translation>
    </message>
    <message>
        <source>%1: permission denied.</source>
        <translation>%1: アクセスが拒否されました。</translation>
    </message>
    <message>
        <source>There is no entry %1 in the archive.</source>
        <translation>書庫に %1 はありません。</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>ディスクがいっぱいです。</translation>
    </message>
    <message>
        <source>The disk is read-only.</source>
        <translation>ディスクは読み取り専用です。</translation>
    </message>
    <message>
        <source>The archive is damaged at byte %1: nothing from there on can be read.</source>
        <translation>書庫は %1 バイト目で壊れています: そこから先は読めません。</translation>
    </message>
    <message>
        <source>Tested %1</source>
        <translation>%1 を検査しました</translation>
    </message>
    <message>
        <source>%1 %2%</source>
        <translation type="vanished">%1 %2%</translation>
    </message>
    <message>
        <source>Recover Entries</source>
        <translation>項目を復元</translation>
    </message>
    <message>
        <source>The archive is damaged at byte %1, up to byte %2: %3.</source>
        <translation>書庫は %1 バイト目から %2 バイト目まで壊れています: %3。</translation>
    </message>
</context>
<context>
    <name>OrvoAbout</name>
    <message>
        <source>About Orvo</source>
        <translation>Orvo について</translation>
    </message>
    <message>
        <source>Copyright © 2026 the Orvo developers.
Archives are read and written by lha64, Orvo&apos;s own LHA archiver, which ships with it.
Icons and artwork made for Orvo.</source>
        <translation>Copyright © 2026 the Orvo developers.
アーカイブの読み書きは、Orvo に同梱された専用の LHA アーカイバ lha64 が行います。
アイコンとアートワークは Orvo のために作成されたものです。</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>バージョン %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>OrvoMain</name>
    <message>
        <source>Open archive</source>
        <translation>アーカイブを開く</translation>
    </message>
    <message>
        <source>Choose an LHA archive and list its entries</source>
        <translation>LHA アーカイブを選んで項目を一覧表示します</translation>
    </message>
    <message>
        <source>New archive</source>
        <translation>新規アーカイブ</translation>
    </message>
    <message>
        <source>Name a new LHA archive, then choose the files to put in it</source>
        <translation>新しい LHA アーカイブに名前を付け、入れるファイルを選びます</translation>
    </message>
    <message>
        <source>Add file to archive</source>
        <translation>アーカイブにファイルを追加</translation>
    </message>
    <message>
        <source>Choose files to add to the open archive</source>
        <translation>開いているアーカイブに追加するファイルを選びます</translation>
    </message>
    <message>
        <source>Delete files from archive</source>
        <translation>アーカイブからファイルを削除</translation>
    </message>
    <message>
        <source>Delete the selected entries from the open archive, after asking</source>
        <translation>確認のうえ、選択した項目を開いているアーカイブから削除します</translation>
    </message>
    <message>
        <source>Extract file from archive</source>
        <translation>アーカイブからファイルを展開</translation>
    </message>
    <message>
        <source>Extract the selected entries into a chosen folder</source>
        <translation>選択した項目を指定したフォルダに展開します</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Stop the running job; the archive stays as it was</source>
        <translation>実行中の処理を中止します。アーカイブは元のままです</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>進行状況</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New…</source>
        <translation>新規(&amp;N)…</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>開く(&amp;O)…</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>最近使ったファイルを開く(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>切り取り(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>貼り付け(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>すべて選択(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Archive</source>
        <translation>アーカイブ(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Add Files…</source>
        <translation>ファイルを追加(&amp;A)…</translation>
    </message>
    <message>
        <source>Add F&amp;older…</source>
        <translation>フォルダを追加(&amp;O)…</translation>
    </message>
    <message>
        <source>&amp;Extract…</source>
        <translation>展開(&amp;E)…</translation>
    </message>
    <message>
        <source>&amp;Test Archive</source>
        <translation>アーカイブをテスト(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>中止(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>設定(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Compression</source>
        <translation>圧縮方式(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Header Level</source>
        <translation>ヘッダレベル(&amp;H)</translation>
    </message>
    <message>
        <source>Save &amp;full path to files</source>
        <translation>ファイルのフルパスを保存(&amp;F)</translation>
    </message>
    <message>
        <source>Show &amp;Details</source>
        <translation>詳細を表示(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>ツール(&amp;T)</translation>
    </message>
    <message>
        <source>Convert to &amp;Zip</source>
        <translation>ZIP に変換(&amp;Z)</translation>
    </message>
    <message>
        <source>Convert to &amp;LHa</source>
        <translation>LHA に変換(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>ウインドウ(&amp;W)</translation>
    </message>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>最小化(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation>拡大/縮小(&amp;Z)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About Orvo</source>
        <translation>Orvo について(&amp;A)</translation>
    </message>
    <message>
        <source>Not everything could be added to the archive.</source>
        <translation>一部のファイルをアーカイブに追加できませんでした。</translation>
    </message>
    <message>
        <source>No archive is open: open an archive or make a new one, then drop the files on its list.</source>
        <translation>アーカイブが開かれていません。アーカイブを開くか新しく作成してから、その一覧にファイルをドロップしてください。</translation>
    </message>
    <message>
        <source>Please wait until the running job has finished</source>
        <translation>実行中の処理が終わるまでお待ちください</translation>
    </message>
    <message>
        <source>Converting to ZIP failed.</source>
        <translation>ZIP への変換に失敗しました。</translation>
    </message>
    <message>
        <source>Converting to LHA failed.</source>
        <translation>LHA への変換に失敗しました。</translation>
    </message>
    <message>
        <source>The entries could not be deleted.</source>
        <translation>項目を削除できませんでした。</translation>
    </message>
    <message>
        <source>%1 is too large to drag out (over %2 bytes): use Extract</source>
        <translation>%1 は大きすぎてドラッグで取り出せません（%2 バイト超）。展開を使ってください</translation>
    </message>
    <message>
        <source>%1 could not be extracted</source>
        <translation>%1 を展開できませんでした</translation>
    </message>
    <message>
        <source>%1 was not opened: a file of that name is on the Desktop</source>
        <translation>%1 を開きませんでした。同じ名前のファイルがデスクトップにあります</translation>
    </message>
    <message>
        <source>%1 was extracted to %2, but no program could open it</source>
        <translation>%1 を %2 に展開しましたが、開けるプログラムがありません</translation>
    </message>
    <message>
        <source>%1 could not be extracted.</source>
        <translation>%1 を展開できませんでした。</translation>
    </message>
    <message>
        <source>Not everything could be extracted.</source>
        <translation>一部のファイルを展開できませんでした。</translation>
    </message>
    <message>
        <source>No archive is open.</source>
        <translation>アーカイブが開かれていません。</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>中止しています...</translation>
    </message>
    <message>
        <source>The archive test found problems.</source>
        <translation>アーカイブのテストで問題が見つかりました。</translation>
    </message>
    <message>
        <source>All entries tested OK</source>
        <translation>すべての項目をテストしました。問題はありません</translation>
    </message>
    <message>
        <source>Hide &amp;Details</source>
        <translation>詳細を隠す(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Names in new archives</source>
        <translation>新しいアーカイブのファイル名(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Shift_JIS (Japanese Windows)</source>
        <translation>&amp;Shift_JIS（日本語版 Windows）</translation>
    </message>
    <message>
        <source>%1 is not an LHA archive</source>
        <translation>%1 は LHA アーカイブではありません</translation>
    </message>
    <message>
        <source>There is no file at %1.</source>
        <translation>%1 にファイルがありません。</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 はフォルダです。</translation>
    </message>
    <message>
        <source>%1 could not be opened.</source>
        <translation>%1 を開けませんでした。</translation>
    </message>
    <message>
        <source>%1 does not hold an LHA archive header.</source>
        <translation>%1 には LHA アーカイブのヘッダがありません。</translation>
    </message>
    <message>
        <source>%1 is damaged: the list shows what could be read before the damage.</source>
        <translation>%1 は壊れています。一覧には壊れた箇所より前に読み込めた項目を表示しています。</translation>
    </message>
    <message>
        <source>The settings file could not be read and was moved to </source>
        <translation>設定ファイルを読み込めなかったため、次の場所に移動しました: </translation>
    </message>
    <message>
        <source>Nothing was added.</source>
        <translation>何も追加しませんでした。</translation>
    </message>
    <message>
        <source>The ZIP file was written to %1</source>
        <translation>ZIP ファイルを %1 に書き出しました</translation>
    </message>
    <message>
        <source>%1 was extracted to %2 and opened</source>
        <translation>%1 を %2 に展開して開きました</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 files were extracted to %3.</source>
        <translation>中止しました: %2 個中 %1 個のファイルを %3 に展開しました。</translation>
    </message>
    <message>
        <source>Stopped: the archive holds what was added before the stop.</source>
        <translation>中止しました: 書庫には中止までに追加したものが入っています。</translation>
    </message>
    <message>
        <source>Stopped: the archive was not changed.</source>
        <translation>中止しました: 書庫は変更されていません。</translation>
    </message>
    <message>
        <source>Only %1 was opened (one window shows one archive): %2 was not opened.</source>
        <translation>%1 だけを開きました（一つのウィンドウには一つの書庫）: %2 は開いていません。</translation>
    </message>
    <message>
        <source>Only %1 was opened (one window shows one archive): %2 were not opened.</source>
        <translation>%1 だけを開きました（一つのウィンドウには一つの書庫）: %2 は開いていません。</translation>
    </message>
    <message>
        <source>%1 is a named pipe (FIFO).</source>
        <translation>%1 は名前付きパイプ (FIFO) です。</translation>
    </message>
    <message>
        <source>%1 is a socket.</source>
        <translation>%1 はソケットです。</translation>
    </message>
    <message>
        <source>%1 is a device.</source>
        <translation>%1 はデバイスです。</translation>
    </message>
    <message>
        <source>Only files can be opened as archives: %1</source>
        <translation>アーカイブとして開けるのはファイルだけです: %1</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 は通常のファイルではありません</translation>
    </message>
    <message>
        <source>The settings file %1 is a loop of symbolic links: settings cannot be read or kept until it is removed</source>
        <translation>設定ファイル %1 はシンボリックリンクの輪になっています。取り除くまで設定を読むことも保存することもできません</translation>
    </message>
    <message>
        <source>All entries tested OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recover Entries</source>
        <translation>項目を復元(&amp;R)</translation>
    </message>
    <message>
        <source>Save Re&amp;paired Copy…</source>
        <translation>修復したコピーを保存(&amp;P)…</translation>
    </message>
    <message numerus="yes">
        <source>%1 is damaged: the list shows every entry that could be found past the damage (%n entries).</source>
        <translation>
            <numerusform>%1 は壊れています。一覧には壊れた箇所の先で見つかった項目もすべて表示しています(%n 項目)。</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing can be added to %1: it is damaged.</source>
        <translation>%1 には追加できません: 壊れています。</translation>
    </message>
    <message>
        <source>Nothing can be deleted from %1: it is damaged.</source>
        <translation>%1 からは削除できません: 壊れています。</translation>
    </message>
    <message>
        <source>Writing the archive anew would lose every entry after the damage. Use Archive &gt; Save Repaired Copy to make a sound copy of it, then open the copy and change that.</source>
        <translation>書庫を書き直すと、壊れた箇所より後の項目がすべて失われます。「アーカイブ」&gt;「修復したコピーを保存」で正常なコピーを作り、そのコピーを開いて変更してください。</translation>
    </message>
    <message>
        <source>%1 (repaired).lzh</source>
        <translation>%1 (修復済み).lzh</translation>
    </message>
    <message>
        <source>The repaired copy was not saved.</source>
        <translation>修復したコピーは保存されませんでした。</translation>
    </message>
    <message>
        <source>%1 exists: choose a new name for the repaired copy.</source>
        <translation>%1 は既に存在します: 修復したコピーには新しい名前を付けてください。</translation>
    </message>
    <message numerus="yes">
        <source>Saved a repaired copy with %n entries: %1</source>
        <translation>
            <numerusform>%n 項目を含む修復したコピーを保存しました: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Preview</name>
    <message>
        <source>%1 — %2 bytes, %3</source>
        <translation>%1 — %2 バイト、%3</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>Reading…</source>
        <translation>読み込んでいます…</translation>
    </message>
    <message>
        <source>%1 is too large to preview (over %2 bytes): use Extract.</source>
        <translation>%1 は大きすぎてプレビューできません（%2 バイト超）。展開を使ってください。</translation>
    </message>
    <message>
        <source>%1 is a folder: there is nothing to preview.</source>
        <translation>%1 はフォルダです。プレビューするものはありません。</translation>
    </message>
    <message>
        <source>%1 is a link: there is nothing to preview.</source>
        <translation>%1 はリンクです。プレビューするものはありません。</translation>
    </message>
    <message>
        <source>%1 could not be read.</source>
        <translation>%1 を読み込めませんでした。</translation>
    </message>
    <message>
        <source>Reading… %1%</source>
        <translation>読み込んでいます… %1%</translation>
    </message>
    <message>
        <source>Text, %1</source>
        <translation>テキスト、%1</translation>
    </message>
    <message>
        <source>(showing the first part)</source>
        <translation>（先頭部分を表示中）</translation>
    </message>
    <message>
        <source>%1 image, %2 × %3 pixels</source>
        <translation>%1 画像、%2 × %3 ピクセル</translation>
    </message>
    <message>
        <source>Binary data, in hex</source>
        <translation>バイナリデータ（16 進表示）</translation>
    </message>
    <message>
        <source>The CRC check failed: the entry is damaged; what could be decoded is shown.</source>
        <translation>CRC チェックに失敗しました。この項目は壊れています。復元できた部分を表示しています。</translation>
    </message>
</context>
</TS>
