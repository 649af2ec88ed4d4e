# Regenerates the shipped device library Lib/ (catalogs, views, DevList.xml) in
# the form the program writes itself: python3 scripts/make_lib.py Lib
# The library tests check that every shipped view loads and re-saves byte for byte,
# has every caption in every language, and that the simulator serves each model.
import uuid, os, sys

OUT = sys.argv[1]
NS = uuid.UUID('6f1c2a4e-0b1d-4a53-9e27-3c5d8b7a9f10')
def key(*parts):
    return uuid.uuid5(NS, '/'.join(str(p) for p in parts)).hex.upper()

def esc(s):
    return (s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')
             .replace('\r', '&#13;').replace('\n', '&#10;').replace('\t', '&#9;'))

class E:
    def __init__(self, name, attrs=None, children=None):
        self.name, self.attrs, self.children = name, attrs or [], children or []
    def add(self, c):
        self.children.append(c); return c
    def write(self, out, depth):
        ind = '  ' * depth
        a = ''.join(' %s="%s"' % (k, esc(str(v))) for k, v in self.attrs)
        if not self.children:
            out.append('%s<%s%s />\n' % (ind, self.name, a))
        else:
            out.append('%s<%s%s>\n' % (ind, self.name, a))
            for c in self.children: c.write(out, depth + 1)
            out.append('%s</%s>\n' % (ind, self.name))

def save(root, path):
    out = ['<?xml version="1.0"?>\n']
    root.write(out, 0)
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(''.join(out))

# ---- catalogs -------------------------------------------------------------
DATATYPES = [
    (0, 'DPT1_Boolean', 'DPT 1.001', 'Boolean', 1),
    (1, 'DPT1_1BitControled', 'DPT 1.002', 'Boolean', 1),
    (2, 'DPT1_3BitControled', 'DPT 3.007', 'Byte', 1),
    (3, 'DPT1_CharSet', 'DPT 4.001', 'Byte', 1),
    (4, 'DPT1_8BitUnsigned', 'DPT 5.010', 'Byte', 1),
    (5, 'DPT1_8BitSigned', 'DPT 6.010', 'ShortInt', 1),
    (6, 'DPT2_UnsignedValue', 'DPT 7.001', 'Word', 2),
    (7, 'DPT2_SignedValue', 'DPT 8.001', 'SmallInt', 2),
    (8, 'DPT2_FloatedValue', 'DPT 9.001', 'Single', 2),
    (9, 'DPT2_Version', 'DPT 217.001', 'String', 2),
    (10, 'DPT3_Time', 'DPT 10.001', 'TTime', 3),
    (11, 'DPT3_Date', 'DPT 11.001', 'TDate', 3),
    (12, 'DPT4_UnsignedValue', 'DPT 12.001', 'Cardinal', 4),
    (13, 'DPT4_SignedValue', 'DPT 13.001', 'Integer', 4),
    (14, 'DPT4_FloatedValue', 'DPT 14.000', 'Single', 4),
    (15, 'DPT4_Access', 'DPT 15.000', 'Integer', 4),
    (16, 'DPT8_DateTime', 'DPT 19.001', 'TDateTime', 6),
    (17, 'DPT8_ShortString', 'DPT 16.000', 'String', 8),
    (18, 'DPT14_String', 'DPT 16.001', 'String', 14),
    (19, 'DPT8_Data', 'DPT 232.600', 'Binary', 8),
    (25, 'DPT15_IP', 'DPT 275.100', 'String', 15),
    (26, 'DPT17_Mac', 'DPT 275.101', 'String', 17),
]
root = E('Root')
for i, name, knx, pc, ln in DATATYPES:
    root.add(E('DPType', [('ID', i), ('Name', name), ('KNXType', knx), ('Type', pc), ('Length', ln), ('FixLen', '1')]))
save(root, os.path.join(OUT, 'DataType.xml'))

PERMS = [(0, 'Everyone', 0), (1, 'Installer', 1), (2, 'Service', 2)]
root = E('Root')
for i, name, v in PERMS:
    root.add(E('DPType', [('ID', i), ('Name', name), ('Value', v)]))
save(root, os.path.join(OUT, 'Permission.xml'))

VIEWTYPES = [(0, 'Label', 'Read-only text'), (1, 'CheckBox', 'Check box for on/off values'),
             (2, 'ComboBox', 'Drop-down list of named values'), (3, 'HexEdit', 'Hexadecimal digits'),
             (4, 'IPEdit', 'IPv4 address'), (5, 'MemoEdit', 'Multi-line text'),
             (6, 'SpinEdit', 'Whole number within limits'), (7, 'TextEdit', 'One-line text')]
VT = {n: i for i, n, d in VIEWTYPES}
root = E('Root')
for i, name, d in VIEWTYPES:
    root.add(E('DPType', [('ID', i), ('Name', name), ('Desc', d)]))
save(root, os.path.join(OUT, 'PCViewType.xml'))

# ---- captions, one text per language in the order of LANGS ------------------------------
LANGS = ['ENU', 'CHS', 'CHT', 'DEU', 'ESP', 'FRA', 'ITA', 'PTG', 'RUS', 'SKY', 'TRK']
T = {k: v.split('|') for k, v in {
 'grp.info': "Device Information|设备信息|設備資訊|Geräteinformation|Información del dispositivo|Informations sur l'appareil|Informazioni dispositivo|Informações do dispositivo|Сведения об устройстве|Informácie o zariadení|Cihaz Bilgileri",
 'grp.net': "Network|网络|網路|Netzwerk|Red|Réseau|Rete|Rede|Сеть|Sieť|Ağ",
 'grp.status': "Status|状态|狀態|Status|Estado|État|Stato|Estado|Состояние|Stav|Durum",
 'grp.audio': "Audio|音频|音訊|Audio|Audio|Audio|Audio|Áudio|Звук|Zvuk|Ses",
 'grp.door': "Door|门禁|門禁|Tür|Puerta|Porte|Porta|Porta|Дверь|Dvere|Kapı",
 'grp.call': "Call|呼叫|呼叫|Ruf|Llamada|Appel|Chiamata|Chamada|Вызов|Hovor|Çağrı",
 'grp.display': "Display|显示|顯示|Anzeige|Pantalla|Affichage|Display|Ecrã|Дисплей|Displej|Ekran",
 'grp.time': "Time and Language|时间和语言|時間和語言|Zeit und Sprache|Hora e idioma|Heure et langue|Ora e lingua|Hora e idioma|Время и язык|Čas a jazyk|Saat ve Dil",
 'grp.camera': "Camera|摄像头|攝影機|Kamera|Cámara|Caméra|Telecamera|Câmara|Камера|Kamera|Kamera",
 'grp.adv': "Advanced|高级|進階|Erweitert|Avanzado|Avancé|Avanzate|Avançado|Дополнительно|Rozšírené|Gelişmiş",
 'p.name': "Device Name|设备名称|設備名稱|Gerätename|Nombre del dispositivo|Nom de l'appareil|Nome dispositivo|Nome do dispositivo|Имя устройства|Názov zariadenia|Cihaz Adı",
 'p.type': "Device Type|设备型号|設備型號|Gerätetyp|Tipo de dispositivo|Type d'appareil|Tipo dispositivo|Tipo de dispositivo|Тип устройства|Typ zariadenia|Cihaz Tipi",
 'p.fw': "Firmware Version|固件版本|韌體版本|Firmware-Version|Versión de firmware|Version du micrologiciel|Versione firmware|Versão do firmware|Версия прошивки|Verzia firmvéru|Yazılım Sürümü",
 'p.hw': "Hardware Version|硬件版本|硬體版本|Hardware-Version|Versión de hardware|Version matérielle|Versione hardware|Versão do hardware|Версия оборудования|Verzia hardvéru|Donanım Sürümü",
 'p.sn': "Serial Number|序列号|序號|Seriennummer|Número de serie|Numéro de série|Numero di serie|Número de série|Серийный номер|Sériové číslo|Seri Numarası",
 'p.mac': "MAC Address|MAC 地址|MAC 位址|MAC-Adresse|Dirección MAC|Adresse MAC|Indirizzo MAC|Endereço MAC|MAC-адрес|MAC adresa|MAC Adresi",
 'p.mfd': "Manufacture Date|生产日期|生產日期|Herstellungsdatum|Fecha de fabricación|Date de fabrication|Data di produzione|Data de fabrico|Дата изготовления|Dátum výroby|Üretim Tarihi",
 'p.ip': "IP Address|IP 地址|IP 位址|IP-Adresse|Dirección IP|Adresse IP|Indirizzo IP|Endereço IP|IP-адрес|IP adresa|IP Adresi",
 'p.mask': "Subnet Mask|子网掩码|子網路遮罩|Subnetzmaske|Máscara de subred|Masque de sous-réseau|Subnet mask|Máscara de sub-rede|Маска подсети|Maska podsiete|Alt Ağ Maskesi",
 'p.gw': "Gateway|网关|閘道|Gateway|Puerta de enlace|Passerelle|Gateway|Gateway|Шлюз|Brána|Ağ Geçidi",
 'p.node': "Node Number|节点号|節點號|Knotennummer|Número de nodo|Numéro de nœud|Numero nodo|Número do nó|Номер узла|Číslo uzla|Düğüm Numarası",
 'p.addr': "Bus Address|总线地址|匯流排位址|Busadresse|Dirección de bus|Adresse de bus|Indirizzo bus|Endereço de barramento|Адрес на шине|Adresa na zbernici|Veri Yolu Adresi",
 'p.uptime': "Running Time (s)|运行时间 (秒)|運行時間 (秒)|Laufzeit (s)|Tiempo de funcionamiento (s)|Durée de fonctionnement (s)|Tempo di funzionamento (s)|Tempo de funcionamento (s)|Время работы (с)|Čas prevádzky (s)|Çalışma Süresi (sn)",
 'p.temp': "Board Temperature (°C)|主板温度 (°C)|主機板溫度 (°C)|Platinentemperatur (°C)|Temperatura de la placa (°C)|Température de la carte (°C)|Temperatura scheda (°C)|Temperatura da placa (°C)|Температура платы (°C)|Teplota dosky (°C)|Kart Sıcaklığı (°C)",
 'p.tamper': "Tamper Alarm|防拆报警|防拆警報|Sabotagealarm|Alarma antisabotaje|Alarme d'arrachement|Allarme manomissione|Alarme de violação|Тревога вскрытия|Sabotážny alarm|Sabotaj Alarmı",
 'p.online': "Stations Online|在线分机数|線上分機數|Stationen online|Estaciones en línea|Postes en ligne|Postazioni online|Estações online|Станций в сети|Staníc online|Çevrimiçi İstasyonlar",
 'q.spk': "Speaker Volume|扬声器音量|揚聲器音量|Lautsprecherlautstärke|Volumen del altavoz|Volume du haut-parleur|Volume altoparlante|Volume do altifalante|Громкость динамика|Hlasitosť reproduktora|Hoparlör Sesi",
 'q.mic': "Microphone Gain|麦克风增益|麥克風增益|Mikrofonverstärkung|Ganancia del micrófono|Gain du microphone|Guadagno microfono|Ganho do microfone|Усиление микрофона|Zosilnenie mikrofónu|Mikrofon Kazancı",
 'q.ring': "Ring Tone|铃声|鈴聲|Klingelton|Tono de llamada|Sonnerie|Suoneria|Toque|Мелодия вызова|Zvonenie|Zil Sesi",
 'q.ringvol': "Ring Volume|铃声音量|鈴聲音量|Klingellautstärke|Volumen del timbre|Volume de la sonnerie|Volume suoneria|Volume do toque|Громкость звонка|Hlasitosť zvonenia|Zil Ses Düzeyi",
 'q.key': "Key Tone|按键音|按鍵音|Tastenton|Tono de teclas|Bip des touches|Tono tasti|Som das teclas|Звук клавиш|Tón tlačidiel|Tuş Sesi",
 'q.open': "Door Release Time (s)|开门时间 (秒)|開門時間 (秒)|Türöffnungszeit (s)|Tiempo de apertura (s)|Durée d'ouverture de la porte (s)|Tempo apertura porta (s)|Tempo de abertura da porta (s)|Время открытия двери (с)|Čas otvorenia dverí (s)|Kapı Açma Süresi (sn)",
 'q.relay': "Lock Relay Mode|锁继电器模式|鎖繼電器模式|Türöffnerrelais-Modus|Modo del relé de cerradura|Mode du relais de gâche|Modalità relè serratura|Modo do relé da fechadura|Режим реле замка|Režim relé zámku|Kilit Rölesi Modu",
 'q.pulse': "Lock Pulse (ms)|锁控脉冲 (毫秒)|鎖控脈衝 (毫秒)|Türöffnerimpuls (ms)|Pulso de cerradura (ms)|Impulsion de gâche (ms)|Impulso serratura (ms)|Impulso da fechadura (ms)|Импульс замка (мс)|Impulz zámku (ms)|Kilit Darbesi (ms)",
 'q.contact': "Door Contact Monitoring|门磁检测|門磁檢測|Türkontaktüberwachung|Supervisión del contacto de puerta|Surveillance du contact de porte|Controllo contatto porta|Supervisão do contacto da porta|Контроль датчика двери|Monitorovanie dverového kontaktu|Kapı Kontağı İzleme",
 'q.alarm': "Door Open Alarm Delay (s)|门未关报警延时 (秒)|門未關警報延時 (秒)|Türoffen-Alarmverzögerung (s)|Retardo de alarma de puerta abierta (s)|Délai d'alarme porte ouverte (s)|Ritardo allarme porta aperta (s)|Atraso do alarme de porta aberta (s)|Задержка тревоги открытой двери (с)|Oneskorenie alarmu otvorených dverí (s)|Kapı Açık Alarm Gecikmesi (sn)",
 'q.exit': "Exit Button|出门按钮|出門按鈕|Austaster|Pulsador de salida|Bouton de sortie|Pulsante di uscita|Botão de saída|Кнопка выхода|Odchodové tlačidlo|Çıkış Butonu",
 'q.counter': "Door Open Counter|开门计数|開門計數|Türöffnungszähler|Contador de aperturas|Compteur d'ouvertures|Contatore aperture|Contador de aberturas|Счётчик открытий|Počítadlo otvorení|Kapı Açılma Sayacı",
 'q.code': "Unlock Code Length|开锁密码长度|開鎖密碼長度|Länge des Öffnungscodes|Longitud del código de apertura|Longueur du code d'ouverture|Lunghezza codice di apertura|Comprimento do código de abertura|Длина кода открытия|Dĺžka otváracieho kódu|Kilit Açma Kodu Uzunluğu",
 'q.calltime': "Ring Time (s)|振铃时间 (秒)|振鈴時間 (秒)|Klingeldauer (s)|Tiempo de timbre (s)|Durée de sonnerie (s)|Durata squillo (s)|Tempo de toque (s)|Время звонка (с)|Čas zvonenia (s)|Çalma Süresi (sn)",
 'q.talk': "Talk Time (s)|通话时间 (秒)|通話時間 (秒)|Gesprächszeit (s)|Tiempo de conversación (s)|Durée de conversation (s)|Durata conversazione (s)|Tempo de conversação (s)|Время разговора (с)|Čas hovoru (s)|Konuşma Süresi (sn)",
 'q.monitor': "Monitor Time (s)|监视时间 (秒)|監視時間 (秒)|Beobachtungszeit (s)|Tiempo de monitorización (s)|Durée de surveillance (s)|Durata monitoraggio (s)|Tempo de monitorização (s)|Время наблюдения (с)|Čas monitorovania (s)|İzleme Süresi (sn)",
 'q.callmode': "Call Mode|呼叫模式|呼叫模式|Rufmodus|Modo de llamada|Mode d'appel|Modalità di chiamata|Modo de chamada|Режим вызова|Režim volania|Çağrı Modu",
 'q.retry': "Call Retries|呼叫重试次数|呼叫重試次數|Rufwiederholungen|Reintentos de llamada|Tentatives d'appel|Tentativi di chiamata|Tentativas de chamada|Повторы вызова|Opakovania volania|Çağrı Tekrarı",
 'q.dnd': "Do Not Disturb|免打扰|勿擾|Nicht stören|No molestar|Ne pas déranger|Non disturbare|Não incomodar|Не беспокоить|Nerušiť|Rahatsız Etmeyin",
 'q.answer': "Auto Answer|自动应答|自動應答|Automatische Annahme|Respuesta automática|Réponse automatique|Risposta automatica|Atendimento automático|Автоответ|Automatická odpoveď|Otomatik Cevap",
 'q.guardmode': "Guard Mode|管理机模式|管理機模式|Wachmodus|Modo conserje|Mode gardien|Modalità portineria|Modo portaria|Режим охраны|Režim vrátnika|Güvenlik Modu",
 'q.record': "Record Calls|通话录音|通話錄音|Anrufe aufzeichnen|Grabar llamadas|Enregistrer les appels|Registra chiamate|Gravar chamadas|Запись вызовов|Nahrávať hovory|Çağrıları Kaydet",
 'q.bright': "Display Brightness (%)|屏幕亮度 (%)|螢幕亮度 (%)|Displayhelligkeit (%)|Brillo de pantalla (%)|Luminosité de l'écran (%)|Luminosità display (%)|Brilho do ecrã (%)|Яркость дисплея (%)|Jas displeja (%)|Ekran Parlaklığı (%)",
 'q.screensaver': "Screen Saver (s)|屏保时间 (秒)|螢幕保護時間 (秒)|Bildschirmschoner (s)|Salvapantallas (s)|Économiseur d'écran (s)|Salvaschermo (s)|Proteção de ecrã (s)|Заставка (с)|Šetrič obrazovky (s)|Ekran Koruyucu (sn)",
 'q.welcome': "Welcome Text|欢迎文字|歡迎文字|Begrüßungstext|Texto de bienvenida|Texte d'accueil|Testo di benvenuto|Texto de boas-vindas|Текст приветствия|Uvítací text|Karşılama Metni",
 'q.backlight': "Keypad Backlight|按键背光|按鍵背光|Tastenbeleuchtung|Retroiluminación del teclado|Rétroéclairage du clavier|Retroilluminazione tastiera|Iluminação do teclado|Подсветка клавиатуры|Podsvietenie klávesnice|Tuş Takımı Aydınlatması",
 'q.lang': "Language|语言|語言|Sprache|Idioma|Langue|Lingua|Idioma|Язык|Jazyk|Dil",
 'q.tz': "Time Zone|时区|時區|Zeitzone|Zona horaria|Fuseau horaire|Fuso orario|Fuso horário|Часовой пояс|Časové pásmo|Saat Dilimi",
 'q.dst': "Daylight Saving Time|夏令时|夏令時間|Sommerzeit|Horario de verano|Heure d'été|Ora legale|Horário de verão|Летнее время|Letný čas|Yaz Saati",
 'q.ntp': "Time Synchronisation (NTP)|时间同步 (NTP)|時間同步 (NTP)|Zeitsynchronisation (NTP)|Sincronización horaria (NTP)|Synchronisation de l'heure (NTP)|Sincronizzazione ora (NTP)|Sincronização da hora (NTP)|Синхронизация времени (NTP)|Synchronizácia času (NTP)|Saat Eşitleme (NTP)",
 'q.ntpserver': "NTP Server|NTP 服务器|NTP 伺服器|NTP-Server|Servidor NTP|Serveur NTP|Server NTP|Servidor NTP|NTP-сервер|NTP server|NTP Sunucusu",
 'q.ntpint': "NTP Interval (h)|NTP 同步间隔 (小时)|NTP 同步間隔 (小時)|NTP-Intervall (h)|Intervalo NTP (h)|Intervalle NTP (h)|Intervallo NTP (h)|Intervalo NTP (h)|Интервал NTP (ч)|Interval NTP (h)|NTP Aralığı (sa)",
 'q.nightstart': "Night Mode Start|夜间模式开始|夜間模式開始|Nachtmodus Beginn|Inicio del modo nocturno|Début du mode nuit|Inizio modalità notte|Início do modo noturno|Начало ночного режима|Začiatok nočného režimu|Gece Modu Başlangıcı",
 'q.nightend': "Night Mode End|夜间模式结束|夜間模式結束|Nachtmodus Ende|Fin del modo nocturno|Fin du mode nuit|Fine modalità notte|Fim do modo noturno|Конец ночного режима|Koniec nočného režimu|Gece Modu Bitişi",
 'q.holiday': "Holiday Date|假日日期|假日日期|Feiertag|Día festivo|Jour férié|Giorno festivo|Feriado|Праздничный день|Sviatok|Tatil Tarihi",
 'q.res': "Video Resolution|视频分辨率|視訊解析度|Videoauflösung|Resolución de vídeo|Résolution vidéo|Risoluzione video|Resolução de vídeo|Разрешение видео|Rozlíšenie videa|Video Çözünürlüğü",
 'q.fps': "Frame Rate (fps)|帧率 (fps)|影格率 (fps)|Bildrate (fps)|Velocidad de fotogramas (fps)|Fréquence d'images (ips)|Frequenza fotogrammi (fps)|Taxa de fotogramas (fps)|Частота кадров (к/с)|Snímková frekvencia (fps)|Kare Hızı (fps)",
 'q.bitrate': "Video Bit Rate (kbit/s)|视频码率 (kbit/s)|視訊位元率 (kbit/s)|Video-Bitrate (kbit/s)|Tasa de bits de vídeo (kbit/s)|Débit vidéo (kbit/s)|Bitrate video (kbit/s)|Taxa de bits de vídeo (kbit/s)|Битрейт видео (кбит/с)|Dátový tok videa (kbit/s)|Video Bit Hızı (kbit/s)",
 'q.ir': "Night Vision Light|夜视补光|夜視補光|Nachtsichtlicht|Luz de visión nocturna|Éclairage de vision nocturne|Illuminatore notturno|Luz de visão noturna|Подсветка ночного видения|Nočné prisvetlenie|Gece Görüş Işığı",
 'q.sens': "Camera Sensitivity|摄像头灵敏度|攝影機靈敏度|Kameraempfindlichkeit|Sensibilidad de la cámara|Sensibilité de la caméra|Sensibilità telecamera|Sensibilidade da câmara|Чувствительность камеры|Citlivosť kamery|Kamera Hassasiyeti",
 'q.center': "Management Center IP|管理中心 IP|管理中心 IP|IP der Verwaltungszentrale|IP del centro de gestión|IP du centre de gestion|IP centro di gestione|IP do centro de gestão|IP центра управления|IP riadiaceho centra|Yönetim Merkezi IP",
 'q.minfw': "Minimum Peer Firmware|对端最低固件版本|對端最低韌體版本|Mindest-Firmware der Gegenstelle|Firmware mínimo del par|Micrologiciel minimal du pair|Firmware minimo del peer|Firmware mínimo do par|Мин. прошивка абонента|Minimálny firmvér protistrany|Eş Cihaz En Düşük Yazılımı",
 'q.card': "Master Card Block|主卡数据块|主卡資料區塊|Masterkarten-Block|Bloque de tarjeta maestra|Bloc de carte maître|Blocco carta master|Bloco do cartão mestre|Блок мастер-карты|Blok hlavnej karty|Ana Kart Bloğu",
 'q.note': "Installer Note|安装备注|安裝備註|Installateurnotiz|Nota del instalador|Note de l'installateur|Nota installatore|Nota do instalador|Заметка монтажника|Poznámka inštalatéra|Kurulumcu Notu",
 'v.classic': "Classic|经典|經典|Klassisch|Clásico|Classique|Classico|Clássico|Классика|Klasický|Klasik",
 'v.dingdong': "Ding-Dong|叮咚|叮咚|Ding-Dong|Din-don|Ding-dong|Din-don|Ding-dong|Динь-дон|Ding-dong|Ding-Dong",
 'v.melody': "Melody|旋律|旋律|Melodie|Melodía|Mélodie|Melodia|Melodia|Мелодия|Melódia|Melodi",
 'v.chime': "Chime|钟声|鐘聲|Gong|Campanilla|Carillon|Carillon|Carrilhão|Колокольчик|Gong|Çan",
 'v.digital': "Digital|电子音|電子音|Digital|Digital|Numérique|Digitale|Digital|Цифровой|Digitálny|Dijital",
 'v.seq': "One after another|顺序呼叫|順序呼叫|Nacheinander|Uno tras otro|L'un après l'autre|Uno dopo l'altro|Um após o outro|По очереди|Postupne|Sırayla",
 'v.all': "All at once|同时呼叫|同時呼叫|Alle gleichzeitig|Todos a la vez|Tous en même temps|Tutti insieme|Todos ao mesmo tempo|Все сразу|Všetky naraz|Hepsi aynı anda",
 'v.low': "Low|低|低|Niedrig|Baja|Faible|Bassa|Baixa|Низкая|Nízka|Düşük",
 'v.mid': "Medium|中|中|Mittel|Media|Moyenne|Media|Média|Средняя|Stredná|Orta",
 'v.high': "High|高|高|Hoch|Alta|Élevée|Alta|Alta|Высокая|Vysoká|Yüksek",
 'v.day': "Day|白天|白天|Tag|Día|Jour|Giorno|Dia|День|Deň|Gündüz",
 'v.night': "Night|夜间|夜間|Nacht|Noche|Nuit|Notte|Noite|Ночь|Noc|Gece",
 'v.auto': "Automatic|自动|自動|Automatisch|Automático|Automatique|Automatico|Automático|Автоматически|Automaticky|Otomatik",
 'v.off': "Off|关|關|Aus|Apagado|Arrêt|Spento|Desligado|Выкл.|Vypnuté|Kapalı",
 'v.on': "On|开|開|Ein|Encendido|Marche|Acceso|Ligado|Вкл.|Zapnuté|Açık",
 'v.no': "Normally Open|常开|常開|Schließer|Normalmente abierto|Normalement ouvert|Normalmente aperto|Normalmente aberto|Нормально разомкнутый|Spínací|Normalde Açık",
 'v.nc': "Normally Closed|常闭|常閉|Öffner|Normalmente cerrado|Normalement fermé|Normalmente chiuso|Normalmente fechado|Нормально замкнутый|Rozpínací|Normalde Kapalı",
}.items()}
for k, v in T.items():
    assert len(v) == len(LANGS) and all(v), k

# Texts that read the same in every language: language names in their own
# language, UTC offsets, picture sizes.
def same(text):
    return [text] * len(LANGS)

def label(name, texts):
    el = E(name)
    for lang, text in zip(LANGS, texts or []):
        el.add(E('Items', [('Language', lang), ('Text', text)]))
    return el

def valuelist(values):
    el = E('ValueList')
    for v, texts in values:
        it = E('Items', [('Value', v)])
        it.add(label('PCLabel', T[texts] if isinstance(texts, str) else texts))
        it.add(E('PCDesc'))
        el.add(it)
    return el

def item(tag, dev, id_, name, k, dtype, vtype, group, value='', default='', mn='', mx='', ro=False, values=None):
    attrs = [('ID', id_), ('PKey', key(dev, tag, id_)), ('Name', name), ('Value', value),
             ('IsReadOnly', 'true' if ro else 'false'), ('Desc', ''),
             ('DataType', dtype), ('Permission', 0 if ro else 1),
             ('ViewType', VT[vtype]), ('DefaultValue', default), ('MinValue', mn), ('MaxValue', mx)]
    el = E(tag, attrs)
    el.add(label('PCLabel', T[k]))
    el.add(E('PCDesc'))
    el.add(valuelist(values or []))
    el.attrs += [('IsDiscard', '0'), ('Group', group)]
    return el

RING = [('1', 'v.classic'), ('2', 'v.dingdong'), ('3', 'v.melody'), ('4', 'v.chime'), ('5', 'v.digital')]
LEVEL = [('0', 'v.low'), ('1', 'v.mid'), ('2', 'v.high')]
SWITCH3 = [('0', 'v.off'), ('1', 'v.on'), ('2', 'v.auto')]
RELAY = [('0', 'v.no'), ('1', 'v.nc')]
LANGLIST = [(str(i), same(n)) for i, n in enumerate(
    ['English', '简体中文', '繁體中文', 'Deutsch', 'Español', 'Français', 'Italiano', 'Português', 'Русский',
     'Slovenčina', 'Türkçe'])]
TZ = [(str(m), same('UTC%s%02d:%02d' % ('+' if m >= 0 else '−', abs(m) // 60, abs(m) % 60))) for m in
      [h * 60 for h in range(-12, 0)] + [0, 60, 120, 180, 210, 240, 270, 300, 330, 345, 360, 390, 420, 480,
                                         540, 570, 600, 660, 720, 780, 840]]
RESOLUTION = [('0', same('640×480')), ('1', same('1280×720')), ('2', same('1920×1080'))]

# Property IDs 1-29 and parameter IDs 100 and up never meet: the device answers
# both through the same property commands.
GROUP_INFO, GROUP_NET, GROUP_STATUS = 1, 2, 3

def props(dev, devtype, fw, serial, unit):
    """Identity is read from the device and never written: every identity item is a
    read-only label. Only the device name is the installer's to set."""
    P = lambda *a, **kw: item('Property', dev, *a, **kw)
    out = [
        P(1, 'DevName', 'p.name', 18, 'TextEdit', GROUP_INFO),
        P(2, 'DevType', 'p.type', 18, 'Label', GROUP_INFO, value=devtype, default=devtype, ro=True),
        P(3, 'FwVer', 'p.fw', 9, 'Label', GROUP_INFO, value=fw, default=fw, ro=True),
        P(4, 'HwVer', 'p.hw', 9, 'Label', GROUP_INFO, value='2.0.1', default='2.0.1', ro=True),
        P(5, 'SerialNo', 'p.sn', 18, 'Label', GROUP_INFO, value=serial, ro=True),
        P(7, 'MfgDate', 'p.mfd', 11, 'Label', GROUP_INFO, value='03/15/2026', ro=True),
    ]
    if unit:
        out += [
            P(6, 'MacAddr', 'p.mac', 26, 'Label', GROUP_NET, ro=True),
            P(10, 'IPAddr', 'p.ip', 25, 'Label', GROUP_NET, ro=True),
            P(11, 'NetMask', 'p.mask', 25, 'Label', GROUP_NET, ro=True),
            P(12, 'Gateway', 'p.gw', 25, 'Label', GROUP_NET, ro=True),
            P(13, 'NodeNo', 'p.node', 6, 'Label', GROUP_NET, ro=True),
        ]
    else:
        out += [P(14, 'BusAddr', 'p.addr', 6, 'Label', GROUP_INFO, ro=True)]
    out += [
        P(20, 'Uptime', 'p.uptime', 12, 'Label', GROUP_STATUS, value='0', ro=True),
        P(21, 'BoardTemp', 'p.temp', 8, 'Label', GROUP_STATUS, value='36.50', ro=True),
    ]
    if unit:
        out += [P(23, 'StationsOnline', 'p.online', 4, 'Label', GROUP_STATUS, value='0', ro=True)]
    else:
        out += [P(22, 'Tamper', 'p.tamper', 0, 'CheckBox', GROUP_STATUS, value='0', ro=True)]
    return out

def prop_groups(dev, unit):
    G = lambda id_, name, k: E('PropertyGroup', [('ID', id_), ('PKey', key(dev, 'PG', id_)), ('Name', name)],
                               [label('PCLabel', T[k]), E('PCDesc')])
    gs = [G(GROUP_INFO, 'Info', 'grp.info')]
    if unit: gs.append(G(GROUP_NET, 'Network', 'grp.net'))
    gs.append(G(GROUP_STATUS, 'Status', 'grp.status'))
    for g in gs: g.attrs.append(('Permission', 0))
    return gs

AUDIO, DOOR, CALL, DISPLAY, TIME, CAMERA, ADV = 10, 20, 30, 40, 50, 70, 60
GROUPS = {AUDIO: ('Audio', 'grp.audio'), DOOR: ('Door', 'grp.door'), CALL: ('Call', 'grp.call'),
          DISPLAY: ('Display', 'grp.display'), TIME: ('TimeLanguage', 'grp.time'), CAMERA: ('Camera', 'grp.camera'),
          ADV: ('Advanced', 'grp.adv')}

def param_groups(dev, params):
    used = []
    for p in params:
        g = int(dict(p.attrs)['Group'])
        if g not in used: used.append(g)
    out = []
    for i in used:
        n, k = GROUPS[i]
        g = E('ParameterGroup', [('ID', i), ('PKey', key(dev, 'QG', i)), ('Name', n)], [label('PCLabel', T[k]), E('PCDesc')])
        g.attrs.append(('Permission', 1 if i == ADV else 0))
        out.append(g)
    return out

# Every parameter of the product line once, by ID; a model picks its own and may
# give a default or limit of its own.
def P_(id_, name, k, dtype, vtype, group, **kw):
    return dict(id_=id_, name=name, k=k, dtype=dtype, vtype=vtype, group=group, **kw)
PARAMS = {p['id_']: p for p in [
    P_(100, 'SpkVol', 'q.spk', 4, 'SpinEdit', AUDIO, default='6', mn='0', mx='10'),
    P_(101, 'MicGain', 'q.mic', 4, 'SpinEdit', AUDIO, default='5', mn='0', mx='10'),
    P_(102, 'RingTone', 'q.ring', 4, 'ComboBox', AUDIO, default='1', values=RING),
    P_(103, 'KeyTone', 'q.key', 0, 'CheckBox', AUDIO, default='1'),
    P_(104, 'RingVol', 'q.ringvol', 4, 'SpinEdit', AUDIO, default='7', mn='0', mx='10'),
    P_(110, 'DoorReleaseTime', 'q.open', 4, 'SpinEdit', DOOR, default='5', mn='1', mx='99'),
    P_(111, 'RelayMode', 'q.relay', 4, 'ComboBox', DOOR, default='0', values=RELAY),
    P_(112, 'LockPulse', 'q.pulse', 6, 'SpinEdit', DOOR, default='500', mn='100', mx='9900'),
    P_(113, 'DoorContact', 'q.contact', 1, 'CheckBox', DOOR, default='0'),
    P_(114, 'DoorAlarmDelay', 'q.alarm', 6, 'SpinEdit', DOOR, default='60', mn='0', mx='600'),
    P_(115, 'ExitButton', 'q.exit', 1, 'CheckBox', DOOR, default='1'),
    P_(116, 'CodeLen', 'q.code', 4, 'SpinEdit', DOOR, default='6', mn='4', mx='8'),
    P_(117, 'DoorCounter', 'q.counter', 12, 'Label', DOOR, ro=True),
    P_(120, 'RingTime', 'q.calltime', 4, 'SpinEdit', CALL, default='30', mn='10', mx='120'),
    P_(121, 'TalkTime', 'q.talk', 6, 'SpinEdit', CALL, default='120', mn='30', mx='600'),
    P_(122, 'MonitorTime', 'q.monitor', 6, 'SpinEdit', CALL, default='30', mn='10', mx='300'),
    P_(123, 'CallMode', 'q.callmode', 4, 'ComboBox', CALL, default='0', values=[('0', 'v.seq'), ('1', 'v.all')]),
    P_(124, 'CallRetries', 'q.retry', 4, 'SpinEdit', CALL, default='2', mn='0', mx='5'),
    P_(125, 'DND', 'q.dnd', 1, 'CheckBox', CALL, default='0'),
    P_(126, 'AutoAnswer', 'q.answer', 1, 'CheckBox', CALL, default='0'),
    P_(127, 'GuardMode', 'q.guardmode', 4, 'ComboBox', CALL, default='2', values=[('0', 'v.day'), ('1', 'v.night'), ('2', 'v.auto')]),
    P_(128, 'RecordCalls', 'q.record', 0, 'CheckBox', CALL, default='0'),
    P_(130, 'Brightness', 'q.bright', 4, 'SpinEdit', DISPLAY, default='70', mn='10', mx='100'),
    P_(131, 'ScreenSaver', 'q.screensaver', 6, 'SpinEdit', DISPLAY, default='60', mn='15', mx='600'),
    P_(132, 'Welcome', 'q.welcome', 17, 'TextEdit', DISPLAY, default='Welcome'),
    P_(133, 'KeypadLight', 'q.backlight', 4, 'ComboBox', DISPLAY, default='2', values=SWITCH3),
    P_(140, 'Language', 'q.lang', 4, 'ComboBox', TIME, default='0', values=LANGLIST),
    P_(141, 'TimeZone', 'q.tz', 7, 'ComboBox', TIME, default='60', values=TZ),
    P_(142, 'DST', 'q.dst', 0, 'CheckBox', TIME, default='1'),
    P_(143, 'NTP', 'q.ntp', 0, 'CheckBox', TIME, default='0'),
    P_(144, 'NTPServer', 'q.ntpserver', 25, 'IPEdit', TIME, default='0.0.0.0'),
    P_(145, 'NTPInterval', 'q.ntpint', 4, 'SpinEdit', TIME, default='24', mn='1', mx='168'),
    P_(146, 'NightStart', 'q.nightstart', 10, 'TextEdit', TIME, default='22:00:00'),
    P_(147, 'NightEnd', 'q.nightend', 10, 'TextEdit', TIME, default='06:30:00'),
    P_(148, 'Holiday', 'q.holiday', 11, 'TextEdit', TIME, default='12/25/2026'),
    P_(150, 'Resolution', 'q.res', 4, 'ComboBox', CAMERA, default='1', values=RESOLUTION),
    P_(151, 'FrameRate', 'q.fps', 4, 'SpinEdit', CAMERA, default='25', mn='5', mx='30'),
    P_(152, 'BitRate', 'q.bitrate', 6, 'SpinEdit', CAMERA, default='1024', mn='256', mx='4096'),
    P_(153, 'NightLight', 'q.ir', 4, 'ComboBox', CAMERA, default='2', values=SWITCH3),
    P_(154, 'Sensitivity', 'q.sens', 4, 'ComboBox', CAMERA, default='1', values=LEVEL),
    P_(160, 'CenterIP', 'q.center', 25, 'IPEdit', ADV, default='0.0.0.0'),
    P_(161, 'MinPeerFw', 'q.minfw', 9, 'TextEdit', ADV, default='1.2.0'),
    P_(162, 'CardBlock', 'q.card', 19, 'HexEdit', ADV, default='0000000000000000'),
    P_(163, 'Note', 'q.note', 18, 'MemoEdit', ADV, default=''),
]}

def params(dev, ids, **own):
    out = []
    for i in ids:
        p = dict(PARAMS[i])
        p.update(own.get('p%d' % i, {}))
        out.append(item('Parameter', dev, p.pop('id_'), p.pop('name'), p.pop('k'), p.pop('dtype'), p.pop('vtype'),
                        p.pop('group'), **p))
    return out

def view(dev, viewname, brief, devclass, devtype, ver, serial, unit, param_ids, **own):
    properties = props(dev, devtype, '%d.%d.%d' % ver, serial, unit)
    parameters = params(dev, param_ids, **own)
    root = E('Root', [('FileType', 'DeviceView'), ('ViewName', viewname), ('Brief', brief)])
    pv = root.add(E('PropertyViews'))
    for n, p in enumerate(properties, 1):
        pv.add(E('ViewItem', [('ID', n), ('PKey', key(dev, 'PV', n)), ('ViewObjID', dict(p.attrs)['ID'])]))
    qv = root.add(E('ParameterViews'))
    for n, p in enumerate(parameters, 1):
        qv.add(E('ViewItem', [('ID', n), ('PKey', key(dev, 'QV', n)), ('ViewObjID', dict(p.attrs)['ID'])]))
    d = root.add(E('Define'))
    b, m, s = ver
    d.add(E('DefineInfo', [('CreateTime', '2026-03-01 09:30:00'), ('ModifyTime', '2026-06-18 16:05:42'),
                           ('DeviceName', devtype), ('BaseAddr', '00000000'), ('BVer', b), ('MVer', m), ('SVer', s),
                           ('Locked', 'false'), ('IsLastVersion', 'true'), ('DeviceClass', devclass)]))
    d.add(E('PropertyGroups', children=prop_groups(dev, unit)))
    d.add(E('ParameterGroups', children=param_groups(dev, parameters)))
    d.add(E('Properties', children=properties))
    d.add(E('Parameters', children=parameters))
    return root

AUDIO_IDS = [100, 101]
TIME_IDS = [140, 141, 142, 143, 144, 145]
DOOR_IDS = [110, 111, 112, 113, 114, 115, 117]
CAMERA_IDS = [150, 151, 152, 153, 154]

# (dev key, class, device type, version, view name, brief, unit?, parameter IDs, own defaults)
MODELS = [
    ('IPC', 'IPG', 'KV-IPC2200', (1, 3, 0), 'Common Station Unit', 'IP unit serving the common stations of a building', True,
     AUDIO_IDS + [120, 121, 123, 124] + TIME_IDS + [160, 161, 163], {}),
    ('IPD', 'IPG', 'KV-IPD2300', (1, 5, 2), 'Door Station Unit', 'IP unit serving villa door stations, with door relay and camera', True,
     AUDIO_IDS + DOOR_IDS + [120, 121, 122] + CAMERA_IDS + TIME_IDS + [160, 162, 163], {}),
    ('IPM', 'IPG', 'KV-IPM2400', (1, 2, 8), 'Indoor Monitor Unit', 'IP unit serving the indoor monitors of a floor', True,
     [102, 104, 100, 103, 125, 121, 122, 130, 131] + TIME_IDS + [146, 147, 160, 163], {}),
    ('IPG', 'IPG', 'KV-IPG2100', (1, 4, 12), 'DS & IM Unit', 'IP unit serving door stations and indoor monitors together', True,
     AUDIO_IDS + [102, 104] + DOOR_IDS + [120, 121, 122, 123] + CAMERA_IDS + TIME_IDS + [160, 161, 162, 163], {}),
    ('IPG-1.2', 'IPG', 'KV-IPG2100', (1, 2, 5), 'DS & IM Unit', 'IP unit serving door stations and indoor monitors together (firmware before 1.4: no camera or NTP settings)', True,
     AUDIO_IDS + [102, 104] + [110, 111, 112, 113, 117] + [120, 121, 122] + [140, 141, 142] + [160, 163], {}),
    ('GL', 'GL', 'KV-GL3200', (1, 2, 3), 'Guard Unit', 'Concierge guard unit with handset and display', True,
     AUDIO_IDS + [102, 104, 120, 121, 126, 127, 128, 130, 131] + TIME_IDS + [146, 147, 160, 163],
     {'p102': {'default': '4'}, 'p120': {'default': '45'}, 'p121': {'default': '180'}, 'p146': {'default': '20:00:00'},
      'p147': {'default': '07:00:00'}}),
    ('CS', 'CS', 'KV-CS5100', (2, 0, 7), 'Common Station', 'Entrance panel with keypad shared by a building', False,
     AUDIO_IDS + [103, 110, 111, 113, 115, 116, 120, 124, 132, 133, 153, 154, 140],
     {'p110': {'default': '3'}, 'p113': {'default': '1'}}),
    ('DS', 'DS', 'KV-DS4300', (1, 1, 0), 'Door Station', 'Villa door station with camera', False,
     AUDIO_IDS + [110, 111, 112, 113, 114, 117, 120, 121, 153, 154, 140],
     {'p100': {'default': '7'}, 'p114': {'default': '90'}, 'p121': {'default': '90'}}),
    ('IM', 'IM', 'KV-IM7100', (1, 3, 5), 'Indoor Monitor', '7-inch colour indoor monitor', False,
     [102, 104, 100, 103, 125, 121, 122, 130, 131, 146, 147, 140, 148],
     {'p102': {'default': '2'}, 'p104': {'default': '6'}, 'p100': {'default': '5'}}),
    ('IM-1.2', 'IM', 'KV-IM7100', (1, 2, 0), 'Indoor Monitor', '7-inch colour indoor monitor (firmware before 1.3: no do-not-disturb, screen saver or night mode)', False,
     [102, 104, 100, 103, 121, 122, 130, 140],
     {'p102': {'default': '2'}, 'p104': {'default': '6'}, 'p100': {'default': '5'}}),
]

devlist = E('Root', [('Version', 'V2017_1.0')])
for n, (dev, cls, devtype, ver, name, brief, unit, ids, own) in enumerate(MODELS, 1):
    serial = 'KV%s%02d%02d%04d' % (devtype[3:5], ver[0], ver[1], 1000 + n)
    root = view(dev, name, brief, cls, devtype, ver, serial, unit, ids, **own)
    vid = key('view', dev)
    fname = vid + '.dvf'
    save(root, os.path.join(OUT, fname))
    devlist.add(E('View', [('ID', vid), ('ViewName', name), ('FileName', fname), ('DeviceType', devtype),
                           ('DeviceClass', cls), ('Version', '%02d.%02d.%02d' % ver)]))
save(devlist, os.path.join(OUT, 'DevList.xml'))
print('ok')
